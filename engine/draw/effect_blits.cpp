// Effect blits from a picture slot to the draw target, the scaled blit, and the particles.
#include <algorithm>

#include "engine/core/core.h"
#include "engine/draw/draw_internal.h"

using draw_detail::keyed_out;
using draw_detail::Locked;

namespace {

// A source rectangle clipped against the destination frame, in 64 bits so that no argument
// can overflow the arithmetic.
struct SlotBlit {
  int64_t dx, dy, sx1, sy1, w, h;
};

// 0 = refused before any lock (clipped to less than nothing).
int clip_slot_blit(int dx, int dy, int sx1, int sy1, int sx2, int sy2, SlotBlit& b) {
  int32_t fw, fh;
  draw_detail::target_frame(fw, fh);
  b = SlotBlit{dx, dy, sx1, sy1, static_cast<int64_t>(sx2) - sx1, static_cast<int64_t>(sy2) - sy1};
  if (b.dx + b.w > fw) b.w = fw - b.dx;
  if (b.dy + b.h > fh) b.h = fh - b.dy;
  if (b.dx < 0) b.sx1 -= b.dx, b.w += b.dx, b.dx = 0;
  if (b.dy < 0) b.sy1 -= b.dy, b.h += b.dy, b.dy = 0;
  return b.w >= 0 && b.h >= 0;
}

// The common frame of the effect blits: clip, refuse a slot onto itself, lock the target and
// then the source, run `body`, unlock in the same order.
template <class Body>
int effect_blit(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, Body body) {
  SlotBlit b;
  if (!clip_slot_blit(dx, dy, sx1, sy1, sx2, sy2, b)) return 0;
  if (display.draw_target >= 0 && display.draw_target == slot) return 0;
  if (!draw_detail::source_rect_inside(slot, sx1, sy1, sx2, sy2)) return 0;
  Locked target, source;
  if (!draw_detail::lock_surface(draw_target_surface(), target)) return 0;
  if (!draw_detail::lock_surface(slot_surface(slot), source)) {
    draw_detail::unlock(target);
    return 0;
  }
  body(target.access, source.access, b);
  draw_detail::unlock(target);
  draw_detail::unlock(source);
  return 1;
}

// Effect blits that combine each source pixel S, unless keyed out, with the destination D.
template <class Combine>
int pixel_blit(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key, Combine combine) {
  return effect_blit(dx, dy, slot, sx1, sy1, sx2, sy2,
                     [&](const platform::SurfaceAccess& t, const platform::SurfaceAccess& s, const SlotBlit& b) {
                       for (int64_t y = 0; y < b.h; ++y) {
                         const uint8_t* from = s.pixels + (b.sy1 + y) * s.pitch + b.sx1;
                         uint8_t* to = t.pixels + (b.dy + y) * t.pitch + b.dx;
                         for (int64_t x = 0; x < b.w; ++x)
                           if (!keyed_out(from[x], key)) to[x] = combine(to[x], from[x]);
                       }
                     });
}

// The block members: whole bw x bh blocks anchored at the clipped origin; `block` draws one.
template <class Block>
int block_blit(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int block_width, int block_height,
               Block block) {
  const int64_t bw = std::max(block_width, 1), bh = std::max(block_height, 1);
  return effect_blit(dx, dy, slot, sx1, sy1, sx2, sy2,
                     [&](const platform::SurfaceAccess& t, const platform::SurfaceAccess& s, const SlotBlit& b) {
                       const int64_t columns = b.w / bw, rows = b.h / bh;
                       for (int64_t j = 0; j < rows; ++j)
                         for (int64_t i = 0; i < columns; ++i) {
                           const uint8_t* from = s.pixels + (b.sy1 + bh * j) * s.pitch + b.sx1 + bw * i;
                           uint8_t* to = t.pixels + (b.dy + bh * j) * t.pitch + b.dx + bw * i;
                           block(to, t.pitch, from, s.pitch, i, j, bw, bh);
                         }
                     });
}

}  // namespace

int blit_average(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key) {
  return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, key,
                    [](uint8_t d, uint8_t s) { return static_cast<uint8_t>((d + s) >> 1); });
}

int blit_add(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key, int amount) {
  const uint32_t a = static_cast<uint32_t>(amount);
  return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, key, [=](uint8_t, uint8_t s) { return static_cast<uint8_t>(s + a); });
}

int blit_mosaic(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key, int block_width,
                int block_height) {
  return block_blit(dx, dy, slot, sx1, sy1, sx2, sy2, block_width, block_height,
                    [=](uint8_t* to, intptr_t tp, const uint8_t* from, intptr_t, int64_t, int64_t, int64_t bw, int64_t bh) {
                      // The key is judged on the corner pixel: a keyed block is skipped whole.
                      const uint8_t corner = *from;
                      if (keyed_out(corner, key)) return;
                      for (int64_t y = 0; y < bh; ++y) std::fill(to + y * tp, to + y * tp + bw, corner);
                    });
}

int blit_logic(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int op) {
  if (op == 0) return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, -1, [](uint8_t d, uint8_t s) { return uint8_t(d & s); });
  if (op == 1) return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, -1, [](uint8_t d, uint8_t s) { return uint8_t(d | s); });
  return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, -1, [](uint8_t d, uint8_t s) { return uint8_t(d ^ s); });
}

int blit_checker(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int block_width, int block_height,
                 int parity) {
  const int64_t drawn = parity != 0 ? 1 : 0;
  return block_blit(dx, dy, slot, sx1, sy1, sx2, sy2, block_width, block_height,
                    [=](uint8_t* to, intptr_t tp, const uint8_t* from, intptr_t fp, int64_t i, int64_t j, int64_t bw,
                        int64_t bh) {
                      if ((i + j) % 2 != drawn) return;
                      for (int64_t y = 0; y < bh; ++y) std::copy(from + y * fp, from + y * fp + bw, to + y * tp);
                    });
}

int blit_blend(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key) {
  return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, key, [](uint8_t d, uint8_t s) { return colour.blend_table[d * 256 + s]; });
}

int blit_shade(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int level, int key) {
  if (!draw_detail::valid_level(level)) return 0;
  const uint8_t* shade = draw_detail::shade_table(level);
  return pixel_blit(dx, dy, slot, sx1, sy1, sx2, sy2, key, [=](uint8_t, uint8_t s) { return shade[s]; });
}

int blit_stretch(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh, int key) {
  if (static_cast<int64_t>(dx) + dw > FRAME_WIDTH || static_cast<int64_t>(dy) + dh > FRAME_HEIGHT || dx < 0 || dy < 0 ||
      sx1 > sx2 || sy1 > sy2)
    return 0;
  // It draws through the caller's bracket, which must hold the whole destination.
  if (!draw.bracket_surface || dx + dw > draw.frame_width || dy + dh > draw.frame_height) return 0;
  if (!draw_detail::source_rect_inside(slot, sx1, sy1, sx2, sy2)) return 0;
  Locked source;
  if (!draw_detail::lock_surface(slot_surface(slot), source)) return 0;
  if (dw <= 0 || dh <= 0) {
    draw_detail::unlock(source);
    return 1;
  }
  // The sample positions accumulate in single precision and restart at sx1 on every row, so
  // every row reads the same columns: they are worked out once.
  int32_t columns[FRAME_WIDTH], rows[FRAME_HEIGHT];
  const float step_x = static_cast<float>(sx2 - sx1) / static_cast<float>(dw);
  const float step_y = static_cast<float>(sy2 - sy1) / static_cast<float>(dh);
  float u = static_cast<float>(sx1), v = static_cast<float>(sy1);
  for (int x = 0; x < dw; ++x, u += step_x) columns[x] = static_cast<int32_t>(u);
  for (int y = 0; y < dh; ++y, v += step_y) rows[y] = static_cast<int32_t>(v);
  // The rounding drift can carry the last sample past the rectangle; past the surface it is refused.
  if (columns[dw - 1] >= source.access.width || rows[dh - 1] >= source.access.height) {
    draw_detail::unlock(source);
    return 0;
  }
  for (int y = 0; y < dh; ++y) {
    const uint8_t* from = source.access.pixels + static_cast<intptr_t>(rows[y]) * source.access.pitch;
    uint8_t* to = draw.locked_view.pixels + static_cast<intptr_t>(dy + y) * draw.locked_view.pitch + dx;
    for (int x = 0; x < dw; ++x) {
      const uint8_t s = from[columns[x]];
      if (!keyed_out(s, key)) to[x] = s;
    }
  }
  draw_detail::unlock(source);
  return 1;
}

void particle_burst(int slot, int key, double t, int spread_x, int spread_y, int mode) {
  std::fill(draw.particles, draw.particles + PARTICLE_CAPACITY, Particle{});
  draw.particle_count = 0;
  const int64_t sx = std::max<int64_t>(static_cast<int64_t>(spread_x) + 1, 1);
  const int64_t sy = std::max<int64_t>(static_cast<int64_t>(spread_y) + 1, 1);
  Locked source;
  if (!draw_detail::lock_surface(slot_surface(slot), source)) return;
  // The burst reads the whole 320 x 240 frame; a smaller picture gives no particles.
  if (source.frame_width < FRAME_WIDTH || source.frame_height < FRAME_HEIGHT) {
    draw_detail::unlock(source);
    return;
  }
  int32_t count = 0;
  for (int x = 1; x < FRAME_WIDTH - 1; ++x)
    for (int y = 1; y < FRAME_HEIGHT - 1; ++y) {
      const int p = source.access.pixels[x + static_cast<intptr_t>(y) * source.access.pitch];
      if (p == key) continue;
      const double vx = static_cast<double>(draw_random() % sx - sx / 2);
      const double vy = static_cast<double>(draw_random() % sy - sy / 2);
      Particle& q = draw.particles[count++];
      q.active = 1;
      q.colour = p;
      q.vx = vx;
      q.vy = vy;
      q.x = mode == 0 ? x - vx * t : x;
      q.y = mode == 0 ? y - vy * t : y;
    }
  draw.particle_count = count;
  draw_detail::unlock(source);
}

void particle_step() {
  const double dt = core.frame_time;
  const int drawing = begin_draw();
  for (int32_t n = 0; n < draw.particle_count; ++n) {
    Particle& q = draw.particles[n];
    if (q.active != 1) continue;
    q.x = q.x + dt * q.vx;
    q.y = q.y + dt * q.vy;
    // Truncation toward zero: -0.5 lands in column 0, -1.0 does not. NaN fails both tests.
    if (drawing && q.x > -1.0 && q.x < FRAME_WIDTH && q.y > -1.0 && q.y < FRAME_HEIGHT)
      put_pixel(static_cast<int>(q.x), static_cast<int>(q.y), q.colour);
  }
  if (drawing) end_draw();
}
