#include "second/window/view_widget.h"

#include <QPainter>
#include <cstring>

#include "second/core/machine.h"
#include "second/core/raster_walk.h"
#include "second/window/picture_store.h"

namespace v2window {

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
  restore_shown();
  repaint();
}

void ViewWidget::restore_shown() {
  std::memcpy(shown_.bits(), persistent_.constBits(), size_t(persistent_.sizeInBytes()));
}

void ViewWidget::plot(int x, int y, QRgb colour) {
  if (x >= 0 && y >= 0 && x < shown_.width() && y < shown_.height())
    reinterpret_cast<QRgb*>(shown_.scanLine(y))[x] = colour | 0xFF000000u;
}

void ViewWidget::line(int x1, int y1, int x2, int y2, QRgb colour) {
  v2::walk_line(x1, y1, x2, y2, [&](int x, int y) { plot(x, y, colour); });
  repaint();
}

void ViewWidget::circle(int cx, int cy, int radius, QRgb colour) {
  v2::walk_circle(cx, cy, radius, [&](int x, int y) { plot(x, y, colour); });
  repaint();
}

void ViewWidget::clear_transient() {
  restore_shown();
  repaint();
}

void ViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), shown_);
}

}  // namespace v2window
