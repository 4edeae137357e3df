// Shared by the drawing files: locks of the draw target and of source slots, the frame of a
// surface, and the checks that keep every read and write inside a surface or a table.
#pragma once
#include <cstdint>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "platform/display_device.h"

namespace draw_detail {

struct Locked {
  platform::Surface* surface = nullptr;
  platform::SurfaceAccess access{};
  // The drawable frame: 320 x 240, or less where the surface is smaller.
  int32_t frame_width = 0, frame_height = 0;
};

inline int lock_surface(platform::Surface* surface, Locked& out) {
  if (!surface || !platform::surface_lock(surface, &out.access)) return 0;
  out.surface = surface;
  out.frame_width = out.access.width < FRAME_WIDTH ? out.access.width : FRAME_WIDTH;
  out.frame_height = out.access.height < FRAME_HEIGHT ? out.access.height : FRAME_HEIGHT;
  return 1;
}

inline void unlock(Locked& locked) {
  if (locked.surface) platform::surface_unlock(locked.surface);
  locked.surface = nullptr;
}

// The frame of the draw target, known before locking it (320 x 240 when there is none, which
// then fails at the lock).
inline void target_frame(int32_t& width, int32_t& height) {
  platform::Surface* s = draw_target_surface();
  width = s && platform::surface_width(s) < FRAME_WIDTH ? platform::surface_width(s) : FRAME_WIDTH;
  height = s && platform::surface_height(s) < FRAME_HEIGHT ? platform::surface_height(s) : FRAME_HEIGHT;
}

// Callers pass source rectangles inside the slot; one that is not would read outside the
// surface, so it is refused. The order of the corners is judged by each operation.
inline bool source_rect_inside(int slot, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  platform::Surface* s = slot_surface(slot);
  if (!s) return true;  // an empty slot fails at the lock instead
  const int64_t w = platform::surface_width(s), h = platform::surface_height(s);
  return x1 >= 0 && x1 <= w && x2 >= 0 && x2 <= w && y1 >= 0 && y1 <= h && y2 >= 0 && y2 <= h;
}

// A level selects a shade table by its low 24 bits; only 0..13 exist.
inline bool valid_level(int level) { return (level & 0xFFFFFF) < SHADE_LEVELS; }
inline const uint8_t* shade_table(int level) { return colour.shade_tables + (level & 0xFFFFFF) * 256; }
// A colour used as a blend-table column must be a palette index.
inline bool valid_index(int colour_index) { return colour_index >= 0 && colour_index <= 255; }

// A colour key: below 0 none; above 255 it never matches a pixel.
inline bool keyed_out(int pixel, int key) { return key >= 0 && pixel == key; }

}  // namespace draw_detail
