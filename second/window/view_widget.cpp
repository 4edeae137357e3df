#include "second/window/view_widget.h"

#include <QPainter>
#include <cstdlib>
#include <cstring>

#include "second/core/machine.h"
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
  // Bresenham, stopping before the end point as a pen line does.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  while (x != x2 || y != y2) {
    plot(x, y, colour);
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += step_x;
    if (e2 <= dx) err += dx, y += step_y;
  }
  repaint();
}

void ViewWidget::circle(int cx, int cy, int radius, QRgb colour) {
  // Midpoint circle: each octant's points mirrored into the other seven.
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    const int px[8] = {x, y, -y, -x, -x, -y, y, x}, py[8] = {y, x, x, y, -y, -x, -x, -y};
    for (int i = 0; i < 8; ++i) plot(cx + px[i], cy + py[i], colour);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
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
