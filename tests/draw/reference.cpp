#include "reference.h"

#include <cstdlib>

#include "engine/display/palette.h"

namespace reference {

int blit_rotated(View t, View s, const int32_t* sine, int dx1, int dy1, int dx2, int dy2, int angle, int sx1, int sy1,
                 int sx2, int sy2, int key) {
  const int32_t w = dx2 - dx1, h = dy2 - dy1, sw = sx2 - sx1, sh = sy2 - sy1;
  // The frame: 320 x 240, or less where the target is smaller.
  const int32_t fw = t.width < 320 ? t.width : 320, fh = t.height < 240 ? t.height : 240;
  int32_t cw = w, ch = h;
  if (dx1 + w > fw) cw = fw - dx1;
  if (dy1 + h > fh) ch = fh - dy1;
  const int32_t i0 = dx1 < 0 ? -dx1 : 0, j0 = dy1 < 0 ? -dy1 : 0;
  if (cw < i0 || ch < j0) return 1;
  const int32_t hw = w >> 1, hh = h >> 1, ox = (w - sw) >> 1, oy = (h - sh) >> 1;
  const int32_t cos_a = sine[angle + 90], sin_a = sine[angle];
  int32_t u0 = 360 * hw - hw * cos_a + hh * sin_a;
  int32_t v0 = 360 * hh - hw * sin_a - hh * cos_a;
  for (int32_t j = 0; j < h; ++j) {
    int32_t u = u0, v = v0;
    for (int32_t i = 0; i < w; ++i) {
      const int32_t su = u / 360 - ox, sv = v / 360 - oy;
      if (su >= 0 && su < sw && sv >= 0 && sv < sh && i >= i0 && i < cw && j >= j0 && j < ch) {
        const int p = s.pixels[(sy1 + sv) * s.pitch + sx1 + su];
        if (p != key) t.pixels[(dy1 + j) * t.pitch + dx1 + i] = static_cast<uint8_t>(p);
      }
      u += cos_a;
      v += sin_a;
    }
    u0 -= sin_a;
    v0 += cos_a;
  }
  return 1;
}

int blit_stretch(View t, View s, int dx, int dy, int sx1, int sy1, int sx2, int sy2, int dw, int dh, int key) {
  // The frame: 320 x 240, or less where the target is smaller.
  const int fw = t.width < 320 ? t.width : 320, fh = t.height < 240 ? t.height : 240;
  if (int64_t{dx} + dw > fw || int64_t{dy} + dh > fh || dx < 0 || dy < 0 || sx1 > sx2 || sy1 > sy2) return 0;
  const float step_x = static_cast<float>(sx2 - sx1) / static_cast<float>(dw);
  const float step_y = static_cast<float>(sy2 - sy1) / static_cast<float>(dh);
  float v = static_cast<float>(sy1);
  for (int y = dy; y < dy + dh; ++y) {
    float u = static_cast<float>(sx1);
    for (int x = dx; x < dx + dw; ++x) {
      const int su = static_cast<int>(u), sv = static_cast<int>(v);
      if (su < 0 || su >= s.width || sv < 0 || sv >= s.height) return -1;
      const int p = s.pixels[sv * s.pitch + su];
      if (!(key >= 0 && p == key)) t.pixels[y * t.pitch + x] = static_cast<uint8_t>(p);
      u = u + step_x;
    }
    v = v + step_y;
  }
  return 1;
}

void line_points(int x1, int y1, int x2, int y2, const std::function<void(int, int)>& plot) {
  const int adx = std::abs(x2 - x1), ady = std::abs(y2 - y1);
  if (adx > ady) {
    int x, y, end, step;
    if (x1 > x2) {
      x = x2, y = y2, end = x1, step = y1 <= y2 ? -1 : 1;
    } else {
      x = x1, y = y1, end = x2, step = y1 >= y2 ? -1 : 1;
    }
    plot(x, y);
    int err = adx >> 1;
    for (;;) {
      ++x;
      if (x > end) break;
      err -= ady;
      if (err < 0) err += adx, y += step;
      plot(x, y);
    }
    return;
  }
  int x, y, end, step;
  if (y1 > y2) {
    x = x2, y = y2, end = y1, step = x1 <= x2 ? -1 : 1;
  } else {
    x = x1, y = y1, end = y2, step = x1 >= x2 ? -1 : 1;
  }
  plot(x, y);
  int err = ady >> 1;
  for (;;) {
    ++y;
    if (y >= end) break;
    err -= adx;
    if (err < 0) err += ady, x += step;
    plot(x, y);
  }
}

void keyed_copy(uint8_t* to, const uint8_t* from, int w, int low, int high) {
  for (int i = 0; i < w; ++i)
    if (from[i] < low || from[i] > high) to[i] = from[i];
}

void compute_colour_tables(uint8_t* blend, uint8_t* shade, uint8_t* ramps) {
  const auto& pe = colour.palette_entries;
  for (int a = 0; a < 256; ++a) {
    blend[a * 256 + a] = static_cast<uint8_t>(a);
    for (int b = a + 1; b < 256; ++b)
      blend[a * 256 + b] = blend[b * 256 + a] = static_cast<uint8_t>(find_nearest_colour(
          (pe[a].red + pe[b].red) >> 1, (pe[a].green + pe[b].green) >> 1, (pe[a].blue + pe[b].blue) >> 1));
  }
  for (int n = 0; n < 256; ++n)
    for (int level = 0; level < SHADE_LEVELS; ++level) {
      int r, g, b;
      ramp_target(level, n, r, g, b);
      const uint8_t nearest = static_cast<uint8_t>(find_nearest_colour(r, g, b));
      if (level == 0) shade[n] = nearest;
      else ramps[level * 256 + n] = nearest;
    }
  for (int n = 0; n < 256; ++n)
    for (int k = 1; k < SHADE_LEVELS; ++k) {
      int32_t best_distance = 195075;
      int best = 255;
      for (int b = 0; b < 256; ++b) {
        const auto& e = pe[ramps[k * 256 + b]];
        const int32_t dr = e.red - pe[n].red, dg = e.green - pe[n].green, db = e.blue - pe[n].blue;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d < best_distance) {
          best_distance = d;
          best = ramps[k * 256 + b];
        }
      }
      shade[k * 256 + n] = static_cast<uint8_t>(best);
    }
}

}  // namespace reference
