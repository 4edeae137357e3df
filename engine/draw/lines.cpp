// The line and ellipse rasterizers; they draw through the open begin_draw bracket.
#include <algorithm>
#include <cstdlib>

#include "engine/draw/draw_internal.h"

namespace {

constexpr int64_t ELLIPSE_RADIUS_LIMIT = int64_t{1} << 20;

inline bool inside_frame(int x, int y) { return x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT; }

inline uint8_t* bracket_pixel(int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= draw.frame_width || y >= draw.frame_height) return nullptr;
  return draw.locked_view.pixels + x + y * static_cast<intptr_t>(draw.locked_view.pitch);
}

// Step k of a Bresenham walk along the major axis has made this many minor steps; the error
// term runs down by `minor` per step and is topped up by `major` whenever it goes negative.
inline int64_t minor_steps(int64_t major, int64_t minor, int64_t k, int64_t& err) {
  const __int128 t = static_cast<__int128>(major >> 1) - static_cast<__int128>(k) * minor;
  __int128 e = t % major;
  if (e < 0) e += major;
  err = static_cast<int64_t>(e);
  return static_cast<int64_t>((e - t) / major);
}

// The walk of the three line operations. Only the steps whose major coordinate lies inside the
// frame can plot, so the walk starts at the first of them (its error term computed directly)
// and ends after the last: a line from far outside costs no more than one across the frame.
template <class Plot>
int walk_line(int x1, int y1, int x2, int y2, int clip, Plot plot) {
  if (!draw.bracket_surface) return 0;
  if (clip == 0 && (!inside_frame(x1, y1) || !inside_frame(x2, y2))) return 0;
  const int64_t adx = std::llabs(static_cast<int64_t>(x2) - x1), ady = std::llabs(static_cast<int64_t>(y2) - y1);
  if (adx > ady) {
    int64_t x, y, step;
    if (x1 > x2) {
      x = x2, y = y2, step = y1 <= y2 ? -1 : 1;
    } else {
      x = x1, y = y1, step = y1 >= y2 ? -1 : 1;
    }
    const int64_t first = x < 0 ? -x : 0;
    const int64_t last = std::min(adx, draw.frame_width - 1 - x);
    if (first > last) return 1;
    int64_t err;
    y += step * minor_steps(adx, ady, first, err);
    for (int64_t k = first;;) {
      if (uint8_t* p = bracket_pixel(x + k, y)) plot(*p);
      if (++k > last) break;
      err -= ady;
      if (err < 0) err += adx, y += step;
    }
    return 1;
  }
  int64_t x, y, step;
  if (y1 > y2) {
    x = x2, y = y2, step = x1 <= x2 ? -1 : 1;
  } else {
    x = x1, y = y1, step = x1 >= x2 ? -1 : 1;
  }
  // The end row itself is left out; a single point is drawn once.
  const int64_t count = ady > 0 ? ady : 1;
  const int64_t first = y < 0 ? -y : 0;
  const int64_t last = std::min(count - 1, draw.frame_height - 1 - y);
  if (first > last) return 1;
  int64_t err = 0;
  if (ady > 0) x += step * minor_steps(ady, adx, first, err);
  for (int64_t k = first;;) {
    if (uint8_t* p = bracket_pixel(x, y + k)) plot(*p);
    if (++k > last) break;
    err -= adx;
    if (err < 0) err += ady, x += step;
  }
  return 1;
}

}  // namespace

int draw_line(int x1, int y1, int x2, int y2, int colour_index, int clip) {
  const uint8_t value = static_cast<uint8_t>(colour_index);
  return walk_line(x1, y1, x2, y2, clip, [=](uint8_t& p) { p = value; });
}

int draw_line_blend(int x1, int y1, int x2, int y2, int colour_index, int clip) {
  if (!draw_detail::valid_index(colour_index)) return 0;
  const uint8_t* blend = colour.blend_table + colour_index;
  return walk_line(x1, y1, x2, y2, clip, [=](uint8_t& p) { p = blend[p * 256]; });
}

int draw_line_shade(int x1, int y1, int x2, int y2, int level, int clip) {
  if (!draw_detail::valid_level(level)) return 0;
  const uint8_t* shade = draw_detail::shade_table(level);
  return walk_line(x1, y1, x2, y2, clip, [=](uint8_t& p) { p = shade[p]; });
}

int draw_ellipse(int x1, int y1, int x2, int y2, int colour_index, int clip) {
  if (!draw.bracket_surface) return 0;
  if (clip == 0 && (x1 < 0 || x1 > FRAME_WIDTH || x2 < 0 || x2 > FRAME_WIDTH || y1 < 0 || y1 > FRAME_HEIGHT ||
                    y2 < 0 || y2 > FRAME_HEIGHT))
    return 0;
  const int64_t cx = (static_cast<int64_t>(x1) + x2) / 2, cy = (static_cast<int64_t>(y1) + y2) / 2;
  int64_t rx = std::llabs(static_cast<int64_t>(x2) - x1) / 2, ry = std::llabs(static_cast<int64_t>(y2) - y1) / 2;
  if (cx + rx >= FRAME_WIDTH) --rx;
  if (rx <= 0) return 0;
  if (cy + ry >= FRAME_HEIGHT) --ry;
  if (ry <= 0) return 0;
  // The outline takes about 0.7 steps per pixel of radius; past this it would stall the frame.
  if (rx > ELLIPSE_RADIUS_LIMIT || ry > ELLIPSE_RADIUS_LIMIT) return 0;
  const uint8_t value = static_cast<uint8_t>(colour_index);
  auto plot = [&](int64_t px, int64_t py) {
    if (uint8_t* p = bracket_pixel(px, py)) *p = value;
  };
  const bool wide = ry < rx;
  const int64_t r = wide ? rx : ry, other = wide ? ry : rx;
  int64_t x = r, y = 0, err = r;
  while (x >= y) {
    const int64_t a = x * other / r, b = y * other / r;
    if (wide) {
      plot(cx + x, cy + b), plot(cx + x, cy - b), plot(cx - x, cy + b), plot(cx - x, cy - b);
      plot(cx + y, cy + a), plot(cx + y, cy - a), plot(cx - y, cy + a), plot(cx - y, cy - a);
    } else {
      plot(cx + a, cy + y), plot(cx + a, cy - y), plot(cx - a, cy + y), plot(cx - a, cy - y);
      plot(cx + b, cy + x), plot(cx + b, cy - x), plot(cx - b, cy + x), plot(cx - b, cy - x);
    }
    err -= 2 * y - 1;
    ++y;
    if (err < 0) {
      err += 2 * x - 2;
      --x;
    }
  }
  return 1;
}
