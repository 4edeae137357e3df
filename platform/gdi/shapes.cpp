// Shapes: a scanline filler for polygons, wide pens and discs, an exact one-pixel line stepper
// clipped before it steps, and the nearest-neighbour scaled copy.
//
// A pixel is the point at its integer coordinates. Filled areas take a row y when an edge spans
// it from its upper end (inclusive) to its lower end (exclusive), and a pixel x of that row from
// the span's left end (inclusive) to its right end (exclusive), so shapes that share an edge
// never overlap and a w-pixel wide pen is w pixels thick.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform::gdi {

namespace {
struct Vec {
  double x, y;
};

// Coordinates are at most 32-bit, their sums and offsets far below this.
int64_t to_pixel(double v) { return static_cast<int64_t>(std::ceil(std::clamp(v, -4e12, 4e12))); }

void span(Context* dc, int64_t y, int64_t x0, int64_t x1, uint8_t colour) {
  if (y < 0 || y >= dc->access.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, dc->access.width);
  if (x0 < x1) std::memset(dc->access.pixels + y * dc->access.pitch + x0, colour, size_t(x1 - x0));
}

void fill(Context* dc, const Vec* v, size_t n, uint8_t colour) {
  if (n < 3) return;
  double top = v[0].y, bottom = v[0].y;
  for (size_t i = 1; i < n; ++i) top = std::min(top, v[i].y), bottom = std::max(bottom, v[i].y);
  const int64_t y0 = std::max<int64_t>(to_pixel(top), 0), y1 = std::min<int64_t>(to_pixel(bottom), dc->access.height);
  static std::vector<double> crossings;
  for (int64_t y = y0; y < y1; ++y) {
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      const Vec& a = v[i];
      const Vec& b = v[(i + 1) % n];
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      span(dc, y, to_pixel(crossings[i]), to_pixel(crossings[i + 1]), colour);
  }
}

void disc(Context* dc, Vec c, double radius, uint8_t colour) {
  const int64_t y0 = std::max<int64_t>(to_pixel(c.y - radius), 0);
  const int64_t y1 = std::min<int64_t>(to_pixel(c.y + radius), dc->access.height);
  for (int64_t y = y0; y < y1; ++y) {
    const double dy = double(y) - c.y, half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    span(dc, y, to_pixel(c.x - half), to_pixel(c.x + half), colour);
  }
}

// A wide pen along the points: a band per segment and a disc at every point (round caps and joins).
void stroke(Context* dc, const Vec* v, size_t n, bool closed, double width, uint8_t colour) {
  const double r = width / 2;
  const size_t segments = closed && n > 2 ? n : n - 1;
  for (size_t i = 0; n > 1 && i < segments; ++i) {
    const Vec a = v[i], b = v[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) continue;
    const double nx = -dy / length * r, ny = dx / length * r;
    const Vec band[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    fill(dc, band, 4, colour);
  }
  for (size_t i = 0; i < n; ++i) disc(dc, v[i], r, colour);
}

// The one-pixel line from (x1, y1) to (x2, y2) without its last pixel: step i of the longer axis
// moves the shorter one by i * delta / steps rounded to nearest. Only the steps whose pixel lies
// inside the surface are visited, so a line of any length costs at most the surface's size.
void thin_line(Context* dc, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour) {
  const int64_t dx = x2 - x1, dy = y2 - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const int64_t steps = x_major ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) return;
  const int64_t major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
  const int64_t major_sign = (x_major ? dx : dy) > 0 ? 1 : -1, minor_delta = x_major ? dy : dx;
  const int64_t major_limit = x_major ? dc->access.width : dc->access.height;
  const int64_t minor_limit = x_major ? dc->access.height : dc->access.width;
  auto minor = [&](int64_t i) {
    const __int128 m = (__int128(2) * i * std::llabs(minor_delta) + steps) / (__int128(2) * steps);
    return minor0 + (minor_delta < 0 ? -int64_t(m) : int64_t(m));
  };
  int64_t lo = 0, hi = steps - 1;
  if (major_sign > 0) {
    lo = std::max(lo, -major0);
    hi = std::min(hi, major_limit - 1 - major0);
  } else {
    lo = std::max(lo, major0 - (major_limit - 1));
    hi = std::min(hi, major0);
  }
  if (lo > hi) return;
  // The shorter axis moves one way only: its pixels inside the surface are one run of steps.
  const bool rising = minor_delta >= 0;
  auto before = [&](int64_t i) { const int64_t m = minor(i); return rising ? m < 0 : m >= minor_limit; };
  auto after = [&](int64_t i) { const int64_t m = minor(i); return rising ? m >= minor_limit : m < 0; };
  int64_t a = lo, b = hi + 1;
  while (a < b) {
    const int64_t mid = a + (b - a) / 2;
    if (before(mid)) a = mid + 1;
    else b = mid;
  }
  const int64_t first = a;
  a = first, b = hi + 1;
  while (a < b) {
    const int64_t mid = a + (b - a) / 2;
    if (after(mid)) b = mid;
    else a = mid + 1;
  }
  for (int64_t i = first; i < a; ++i) {
    const int64_t major = major0 + major_sign * i, m = minor(i);
    const int64_t x = x_major ? major : m, y = x_major ? m : major;
    if (x >= 0 && y >= 0 && x < dc->access.width && y < dc->access.height)
      dc->access.pixels[y * dc->access.pitch + x] = colour;
  }
}

// The pen along the points: one-pixel lines (each without its last pixel, so a closed figure
// has every corner once) or a wide stroke.
void pen_path(Context* dc, const Vec* v, size_t n, bool closed) {
  const uint8_t colour = uint8_t(nearest_index(dc->palette, dc->pen.colour));
  if (dc->pen.width > 1) {
    stroke(dc, v, n, closed, dc->pen.width, colour);
    return;
  }
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; n > 1 && i < segments; ++i) {
    const Vec a = v[i], b = v[(i + 1) % n];
    thin_line(dc, std::llround(a.x), std::llround(a.y), std::llround(b.x), std::llround(b.y), colour);
  }
}

std::vector<Vec>& scratch_points(size_t n) {
  static std::vector<Vec> points;
  points.resize(n);
  return points;
}
}  // namespace

int set_pixel(Context* dc, int x, int y, uint32_t colour) {
  if (!dc || !dc->surface) return 0;
  span(dc, y, x, int64_t(x) + 1, uint8_t(nearest_index(dc->palette, colour)));
  return 1;
}

int move_to(Context* dc, int x, int y) {
  if (!dc || !dc->surface) return 0;
  dc->x = x, dc->y = y;
  return 1;
}

int line_to(Context* dc, int x, int y) {
  if (!dc || !dc->surface) return 0;
  const Vec v[2] = {{double(dc->x), double(dc->y)}, {double(x), double(y)}};
  pen_path(dc, v, 2, false);
  dc->x = x, dc->y = y;
  return 1;
}

int rectangle(Context* dc, int left, int top, int right, int bottom) {
  if (!dc || !dc->surface) return 0;
  int64_t l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  if (l == r || t == b) return 1;
  const uint8_t brush = uint8_t(nearest_index(dc->palette, dc->brush.colour));
  for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(b, dc->access.height); ++y) span(dc, y, l, r, brush);
  const Vec frame[4] = {{double(l), double(t)}, {double(r - 1), double(t)}, {double(r - 1), double(b - 1)}, {double(l), double(b - 1)}};
  if (dc->pen.width > 1) {
    pen_path(dc, frame, 4, true);
    return 1;
  }
  // One-pixel border: the outermost rows and columns of the rectangle.
  const uint8_t pen = uint8_t(nearest_index(dc->palette, dc->pen.colour));
  span(dc, t, l, r, pen);
  span(dc, b - 1, l, r, pen);
  for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(b, dc->access.height); ++y) {
    span(dc, y, l, l + 1, pen);
    span(dc, y, r - 1, r, pen);
  }
  return 1;
}

int polygon(Context* dc, const Point* points, int count) {
  if (!dc || !dc->surface || !points || count < 2) return 0;
  auto& v = scratch_points(size_t(count));
  for (int i = 0; i < count; ++i) v[i] = Vec{double(points[i].x), double(points[i].y)};
  fill(dc, v.data(), v.size(), uint8_t(nearest_index(dc->palette, dc->brush.colour)));
  pen_path(dc, v.data(), v.size(), true);
  return 1;
}

int poly_bezier(Context* dc, const Point* points, int count) {
  if (!dc || !dc->surface || !points || count < 4 || (count - 1) % 3 != 0) return 0;
  auto& v = scratch_points(0);
  v.push_back(Vec{double(points[0].x), double(points[0].y)});
  for (int c = 0; c + 3 < count; c += 3) {
    const Vec p0{double(points[c].x), double(points[c].y)}, p1{double(points[c + 1].x), double(points[c + 1].y)};
    const Vec p2{double(points[c + 2].x), double(points[c + 2].y)}, p3{double(points[c + 3].x), double(points[c + 3].y)};
    // About one segment per three pixels of the control polygon: smooth at these sizes.
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int pieces = int(std::clamp(length / 3, 2.0, 256.0));
    for (int i = 1; i <= pieces; ++i) {
      const double t = double(i) / pieces, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c3 = 3 * u * t * t, d = t * t * t;
      v.push_back(Vec{a * p0.x + b * p1.x + c3 * p2.x + d * p3.x, a * p0.y + b * p1.y + c3 * p2.y + d * p3.y});
    }
  }
  pen_path(dc, v.data(), v.size(), false);
  return 1;
}

int stretch_copy(Context* dc, int dx, int dy, int dw, int dh, const Context* source, int sx, int sy, int sw, int sh) {
  if (!dc || !dc->surface || !source || !source->surface) return 0;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return 1;
  // Destination step i covers pixel dx + i, or dx - 1 - i when mirrored; the same for the source.
  auto visible = [](int64_t origin, int64_t size, int64_t limit, int64_t* first, int64_t* end) {
    if (size > 0) *first = std::max<int64_t>(0, -origin), *end = std::min<int64_t>(size, limit - origin);
    else *first = std::max<int64_t>(0, origin - limit), *end = std::min<int64_t>(-size, origin);
  };
  auto place = [](int64_t origin, int64_t size, int64_t i) { return size > 0 ? origin + i : origin - 1 - i; };
  auto sample = [](int64_t i, int64_t from, int64_t to) {
    return int64_t((__int128(2) * i + 1) * std::llabs(from) / (__int128(2) * std::llabs(to)));
  };
  int64_t col0, col1, row0, row1;
  visible(dx, dw, dc->access.width, &col0, &col1);
  visible(dy, dh, dc->access.height, &row0, &row1);
  if (col0 >= col1 || row0 >= row1) return 1;
  static std::vector<int64_t> source_x;
  source_x.resize(size_t(col1 - col0));
  for (int64_t i = col0; i < col1; ++i) source_x[size_t(i - col0)] = place(sx, sw, sample(i, sw, dw));
  const SurfaceAccess& from = source->access;
  for (int64_t j = row0; j < row1; ++j) {
    const int64_t y = place(dy, dh, j), source_y = place(sy, sh, sample(j, sh, dh));
    if (source_y < 0 || source_y >= from.height) continue;
    uint8_t* row = dc->access.pixels + y * dc->access.pitch;
    const uint8_t* source_row = from.pixels + source_y * from.pitch;
    for (int64_t i = col0; i < col1; ++i) {
      const int64_t x = source_x[size_t(i - col0)];
      if (x >= 0 && x < from.width) row[place(dx, dw, i)] = source_row[x];
    }
  }
  return 1;
}

}  // namespace platform::gdi
