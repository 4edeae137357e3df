#include "second/window/view_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "second/core/machine.h"
#include "second/core/raster_walk.h"
#include "second/window/picture_store.h"

namespace v2::window {

ViewWidget::ViewWidget(QWidget* parent, int zoom)
    : QWidget(parent),
      persistent_(v2::VIEW_SIZE, v2::VIEW_SIZE, QImage::Format_RGB32),
      shown_(v2::VIEW_SIZE, v2::VIEW_SIZE, QImage::Format_RGB32) {
  persistent_.fill(Qt::black);
  shown_.fill(Qt::black);
  setFixedSize(v2::VIEW_SIZE * zoom, v2::VIEW_SIZE * zoom);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted from the image
}

void ViewWidget::show_picture(const QImage& source, int sx, int sy) {
  raster_copy(persistent_, 0, 0, source, sx, sy, v2::VIEW_SIZE, v2::VIEW_SIZE, v2::RasterOp::SRCCOPY);
  const QRect changed = differing(shown_, persistent_);
  restore_shown();
  repaint_pixels(changed);
}

QRect ViewWidget::differing(const QImage& a, const QImage& b) {
  QRect box;
  const int w = a.width();
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    if (std::memcmp(ra, rb, sizeof(QRgb) * size_t(w)) == 0) continue;
    int first = 0, last = w - 1;
    while (ra[first] == rb[first]) ++first;
    while (ra[last] == rb[last]) --last;
    box |= QRect(first, y, last - first + 1, 1);
  }
  return box;
}

void ViewWidget::repaint_pixels(const QRect& pixels) {
  if (pixels.isEmpty()) return;
  const int zoom = std::max(1, width() / v2::VIEW_SIZE);
  repaint(QRect(pixels.x() * zoom, pixels.y() * zoom, pixels.width() * zoom, pixels.height() * zoom));
}

void ViewWidget::restore_shown() {
  std::memcpy(shown_.bits(), persistent_.constBits(), size_t(persistent_.sizeInBytes()));
  transient_ = QRect();
}

void ViewWidget::plot(int x, int y, QRgb colour, QRect& drawn) {
  if (x < 0 || y < 0 || x >= shown_.width() || y >= shown_.height()) return;
  reinterpret_cast<QRgb*>(shown_.scanLine(y))[x] = colour | 0xFF000000u;
  drawn |= QRect(x, y, 1, 1);
}

void ViewWidget::line(int x1, int y1, int x2, int y2, QRgb colour) {
  QRect drawn;
  v2::walk_line(x1, y1, x2, y2, [&](int x, int y) { plot(x, y, colour, drawn); });
  transient_ |= drawn;
  repaint_pixels(drawn);
}

void ViewWidget::circle(int cx, int cy, int radius, QRgb colour) {
  QRect drawn;
  v2::walk_circle(cx, cy, radius, [&](int x, int y) { plot(x, y, colour, drawn); });
  transient_ |= drawn;
  repaint_pixels(drawn);
}

void ViewWidget::clear_transient() {
  const QRect drawn = transient_;
  restore_shown();
  repaint_pixels(drawn);
}

// Only the pixels of the picture under the area asked for are scaled.
void ViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const int zoom = std::max(1, width() / v2::VIEW_SIZE);
  const QRect area = event->rect().intersected(rect());
  const int x0 = area.left() / zoom, y0 = area.top() / zoom;
  const int x1 = std::min(v2::VIEW_SIZE, area.right() / zoom + 1),
            y1 = std::min(v2::VIEW_SIZE, area.bottom() / zoom + 1);
  if (x0 >= x1 || y0 >= y1) return;
  painter.drawImage(QRect(x0 * zoom, y0 * zoom, (x1 - x0) * zoom, (y1 - y0) * zoom), shown_,
                    QRect(x0, y0, x1 - x0, y1 - y0));
}

}  // namespace v2::window
