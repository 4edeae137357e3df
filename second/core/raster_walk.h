// The view's integer walks, shared by the headless machine and the window so that both light
// the same pixels. Each calls plot(x, y) for every point it visits; clipping is the caller's.
#pragma once
#include <cstdlib>

namespace v2 {

// Bresenham from (x1, y1) towards (x2, y2), stopping before the end point as a pen line does.
template <typename Plot>
void walk_line(int x1, int y1, int x2, int y2, Plot&& plot) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  int error = dx + dy, x = x1, y = y1;
  while (x != x2 || y != y2) {
    plot(x, y);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

// Midpoint circle outline of `radius` round (cx, cy): each octant's points mirrored into the
// other seven (points where octants meet are visited more than once).
template <typename Plot>
void walk_circle(int cx, int cy, int radius, Plot&& plot) {
  int x = radius, y = 0, error = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) plot(cx + p[0], cy + p[1]);
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

}  // namespace v2
