// The view: a 192 x 192 picture area holding a persistent image (each shown frame) and the
// transient drawing on top of it (the wipes' lines, the yellow star's circles). Every change
// is painted at once, so frames drawn while the game holds the event loop still reach the
// screen, and only the pixels that changed are painted. Shown at a whole zoom factor, never
// smoothed.
#pragma once
#include <QImage>
#include <QWidget>

namespace v2::window {

class ViewWidget : public QWidget {
 public:
  ViewWidget(QWidget* parent, int zoom);

  // The 192 x 192 rectangle at (sx, sy) of `source` (black outside it) becomes the persistent
  // image; the transient drawing goes.
  void show_picture(const QImage& source, int sx, int sy);
  // Transient one-pixel line from (x1, y1) towards (x2, y2), the end point left out.
  void line(int x1, int y1, int x2, int y2, QRgb colour);
  // Transient circle outline.
  void circle(int cx, int cy, int radius, QRgb colour);
  // Removes the transient drawing.
  void clear_transient();

  // Tests and screenshots: what the view shows, at 1x.
  const QImage& shown() const { return shown_; }
  const QImage& persistent() const { return persistent_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void plot(int x, int y, QRgb colour, QRect& drawn);
  void restore_shown();  // the persistent image without the transient drawing
  void repaint_pixels(const QRect& pixels);                  // paints these pixels of the picture now
  static QRect differing(const QImage& a, const QImage& b);  // where two same-sized images differ
  QImage persistent_, shown_;
  QRect transient_;  // where the transient drawing is, in picture pixels
};

}  // namespace v2::window
