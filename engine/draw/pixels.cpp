// The draw target and its lock bracket, the pixel primitives, the colour fill and the in-place
// rectangle effects.
#include <algorithm>

#include "engine/draw/draw_internal.h"

using draw_detail::Locked;

DrawGlobals draw;

void reset_draw() {
  draw.locked_view = LockedView{};
  draw.bracket_surface = nullptr;
  draw.frame_width = draw.frame_height = 0;
  draw.random_state = DRAW_RANDOM_SEED;
  draw.particle_count = 0;
  draw.fast_paths = -1;
  std::fill(draw.particles, draw.particles + PARTICLE_CAPACITY, Particle{});
}

int draw_fast_paths() {
  if (draw.fast_paths < 0) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    draw.fast_paths = __builtin_cpu_supports("avx2") ? FAST_AVX2 : __builtin_cpu_supports("ssse3") ? FAST_SSSE3 : FAST_SSE2;
#else
    draw.fast_paths = FAST_NONE;
#endif
  }
  return draw.fast_paths;
}

int32_t draw_random() {
  // A 64-bit linear congruential step; the high bits are the well-mixed ones.
  draw.random_state = draw.random_state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<int32_t>(draw.random_state >> 33);
}

// --- Target and lock protocol ---

int set_draw_target(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return 0;
  display.draw_target = slot;
  return slot;
}

void reset_draw_target() { display.draw_target = -1; }

int begin_draw() {
  // A second bracket would lock a second surface that end_draw never releases.
  if (draw.bracket_surface) {
    draw.locked_view.result = 0;
    return 0;
  }
  Locked locked;
  draw.locked_view.result = draw_detail::lock_surface(draw_target_surface(), locked);
  if (!draw.locked_view.result) return 0;
  draw.locked_view.pixels = locked.access.pixels;
  draw.locked_view.pitch = locked.access.pitch;
  draw.bracket_surface = locked.surface;
  draw.frame_width = locked.frame_width;
  draw.frame_height = locked.frame_height;
  return 1;
}

void end_draw() {
  if (!draw.bracket_surface) return;
  platform::surface_unlock(draw.bracket_surface);
  draw.bracket_surface = nullptr;
  draw.frame_width = draw.frame_height = 0;
}

// --- Pixel primitives ---

namespace {
inline uint8_t* bracket_pixel(int x, int y) {
  if (!draw.bracket_surface || x < 0 || y < 0 || x >= draw.frame_width || y >= draw.frame_height) return nullptr;
  return draw.locked_view.pixels + x + static_cast<intptr_t>(y) * draw.locked_view.pitch;
}
}  // namespace

int put_pixel(int x, int y, int colour_index) {
  uint8_t* p = bracket_pixel(x, y);
  if (!p) return 0;
  *p = static_cast<uint8_t>(colour_index);
  return 1;
}

int get_pixel(int x, int y) {
  const uint8_t* p = bracket_pixel(x, y);
  return p ? *p : -1;
}

int blend_pixel(int x, int y, int colour_index) {
  uint8_t* p = bracket_pixel(x, y);
  if (!p || !draw_detail::valid_index(colour_index)) return 0;
  *p = colour.blend_table[*p * 256 + colour_index];
  return 1;
}

int shade_pixel(int x, int y, int level) {
  uint8_t* p = bracket_pixel(x, y);
  if (!p || !draw_detail::valid_level(level)) return 0;
  *p = draw_detail::shade_table(level)[*p];
  return 1;
}

// --- Colour fill ---

int fill_rect(int left, int top, int right, int bottom, int colour_index) {
  // Passed on unclipped: the surface refuses a rectangle it does not hold.
  const platform::Rect r{left, top, right, bottom};
  platform::surface_fill(draw_target_surface(), &r, colour_index & 0xFF);
  return 1;
}

// --- Rectangle effects ---

namespace {

// Orders the corners, refuses an empty span, then clamps to the frame. 0 = refused.
int normalize_rect(int& x1, int& y1, int& x2, int& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (x1 == x2) return 0;
  if (y2 < y1) std::swap(y1, y2);
  if (y1 == y2) return 0;
  int32_t fw, fh;
  draw_detail::target_frame(fw, fh);
  x1 = std::clamp(x1, 0, fw);
  x2 = std::clamp(x2, 0, fw);
  y1 = std::clamp(y1, 0, fh);
  y2 = std::clamp(y2, 0, fh);
  return 1;
}

// The common frame: normalize, lock, let `visit` change the pixels, unlock.
template <class Visit>
int rect_effect(int x1, int y1, int x2, int y2, Visit visit) {
  if (!normalize_rect(x1, y1, x2, y2)) return 0;
  Locked target;
  if (!draw_detail::lock_surface(draw_target_surface(), target)) return 0;
  // The target may be a slot smaller than the frame.
  x2 = std::min(x2, target.frame_width);
  y2 = std::min(y2, target.frame_height);
  x1 = std::min(x1, x2);
  y1 = std::min(y1, y2);
  visit(target.access.pixels, static_cast<intptr_t>(target.access.pitch), x1, y1, x2, y2);
  draw_detail::unlock(target);
  return 1;
}

template <class Change>
int per_pixel_effect(int x1, int y1, int x2, int y2, Change change) {
  return rect_effect(x1, y1, x2, y2, [&](uint8_t* pixels, intptr_t pitch, int ax, int ay, int bx, int by) {
    for (int y = ay; y < by; ++y) {
      uint8_t* row = pixels + y * pitch;
      for (int x = ax; x < bx; ++x) row[x] = change(row[x]);
    }
  });
}

}  // namespace

int average_rect(int x1, int y1, int x2, int y2, int colour_index) {
  return per_pixel_effect(x1, y1, x2, y2,
                          [=](uint8_t p) { return static_cast<uint8_t>((p + static_cast<int64_t>(colour_index)) >> 1); });
}

int add_rect(int x1, int y1, int x2, int y2, int amount) {
  return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return static_cast<uint8_t>(p + static_cast<uint32_t>(amount)); });
}

int logic_rect(int x1, int y1, int x2, int y2, int value, int op) {
  const uint8_t v = static_cast<uint8_t>(value);
  if (op == 0) return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return static_cast<uint8_t>(p & v); });
  if (op == 1) return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return static_cast<uint8_t>(p | v); });
  return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return static_cast<uint8_t>(p ^ v); });
}

int blend_rect(int x1, int y1, int x2, int y2, int colour_index) {
  if (!draw_detail::valid_index(colour_index)) return 0;
  const uint8_t* blend = colour.blend_table + colour_index;
  return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return blend[p * 256]; });
}

int shade_rect(int x1, int y1, int x2, int y2, int level) {
  if (!draw_detail::valid_level(level)) return 0;
  const uint8_t* shade = draw_detail::shade_table(level);
  return per_pixel_effect(x1, y1, x2, y2, [=](uint8_t p) { return shade[p]; });
}

int smear_rect(int x1, int y1, int x2, int y2, int direction) {
  const intptr_t dx = direction == 1 ? 0 : 1;
  const intptr_t dy = direction == 0 ? 0 : 1;
  return rect_effect(x1, y1, x2, y2, [=](uint8_t* pixels, intptr_t pitch, int ax, int ay, int bx, int by) {
    // The last row and column keep their values, so every neighbour lies inside the rectangle.
    for (int y = ay; y < by - 1; ++y) {
      uint8_t* row = pixels + y * pitch;
      const uint8_t* next = row + dy * pitch + dx;
      for (int x = ax; x < bx - 1; ++x) row[x] = colour.blend_table[next[x] * 256 + row[x]];
    }
  });
}

int mosaic_rect(int x1, int y1, int x2, int y2, int block_width, int block_height) {
  const int bw = std::max(block_width, 1), bh = std::max(block_height, 1);
  return rect_effect(x1, y1, x2, y2, [=](uint8_t* pixels, intptr_t pitch, int ax, int ay, int bx, int by) {
    const int columns = (bx - ax) / bw, rows = (by - ay) / bh;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        uint8_t* corner = pixels + (ay + r * bh) * pitch + ax + c * bw;
        const uint8_t value = *corner;
        for (int y = 0; y < bh; ++y) std::fill(corner + y * pitch, corner + y * pitch + bw, value);
      }
  });
}

int checker_rect(int x1, int y1, int x2, int y2, int block_width, int block_height, int parity, int colour_index) {
  const int bw = std::max(block_width, 1), bh = std::max(block_height, 1);
  const int filled = parity != 0 ? 1 : 0;
  const uint8_t value = static_cast<uint8_t>(colour_index);
  return rect_effect(x1, y1, x2, y2, [=](uint8_t* pixels, intptr_t pitch, int ax, int ay, int bx, int by) {
    const int columns = (bx - ax) / bw, rows = (by - ay) / bh;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        if ((c + r) % 2 != filled) continue;
        uint8_t* corner = pixels + (ay + r * bh) * pitch + ax + c * bw;
        for (int y = 0; y < bh; ++y) std::fill(corner + y * pitch, corner + y * pitch + bw, value);
      }
  });
}
