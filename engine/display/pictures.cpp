#include "engine/display/pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "platform/files.h"
#include "platform/picture_file.h"

const PictureFile STANDARD_PICTURES[PICTURE_FILES] = {
    {1, "data\\pic01.bmp", 250, 240}, {2, "data\\pic02.bmp", 200, 180}, {3, "data\\pic03.bmp", 200, 50},
    {4, "data\\pic04.bmp", 240, 240}, {5, "data\\pic05.bmp", 240, 240}, {6, "data\\pic06.bmp", 320, 80},
    {7, "data\\pic07.bmp", 320, 240},
};

namespace {

// Reloads after the window comes back fail the same way each time: a file is named once a run.
void report_unreadable_once(int slot, const char* path, const char* what) {
  if (slot >= 0 && slot < SLOT_COUNT) {
    char* said = display.slot_reported_file[slot];
    if (std::strncmp(said, path, sizeof display.slot_reported_file[slot]) == 0) return;
    std::snprintf(said, sizeof display.slot_reported_file[slot], "%s", path);
  }
  platform::report_unreadable(path, what);
}

// The clipping shared by the six copies: always against a 320 x 240 destination. Worked in 64
// bits, where no argument can overflow it; a corner that then lies beyond the 32-bit range lies
// outside every surface, and the copy is refused as the device would refuse it.
void clipped_copy(platform::Surface* target, int x, int y, platform::Surface* source, int left, int top,
                  int right, int bottom, int flags) {
  if (!target || !source) return;
  int64_t at_x = x, at_y = y, l = left, t = top, r = right, b = bottom;
  if (at_x + (r - l) > 320) r = r - (at_x + (r - l) - 320);
  if (at_y + (b - t) > 240) b = b - (at_y + (b - t) - 240);
  if (at_x < 0) {
    l = l - at_x;
    at_x = 0;
  }
  if (at_y < 0) {
    t = t - at_y;
    at_y = 0;
  }
  if (r < l || b < t) return;
  for (int64_t v : {l, t, r, b})
    if (v < INT32_MIN || v > INT32_MAX) return;
  // Here 0 <= at_x and at_x + width <= 320 (likewise for y), so the device's sums stay small.
  platform::Rect rect{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
  platform::surface_blt_fast(target, static_cast<int>(at_x), static_cast<int>(at_y), source, &rect, flags);
}

constexpr int KEYED = platform::BLT_WAIT | platform::BLT_SRCKEY;
constexpr int OPAQUE = platform::BLT_WAIT;
}  // namespace

void load_pictures(const PictureFile* table, int count) {
  for (int i = 0; table && i < count; ++i) load_picture(table[i].slot, table[i].path, table[i].width, table[i].height);
}

void load_all_pictures() { load_pictures(STANDARD_PICTURES, PICTURE_FILES); }

int load_picture(int slot, const char* path, int width, int height) {
  create_picture_slot(slot, width, height);
  platform::Surface* s = slot_surface(slot);
  if (!s) return 0;
  const int drawn = platform::picture_draw_file(s, path, width, height, colour.palette_entries);
  if (!drawn) {
    report_unreadable_once(slot, path, "not a picture this program reads");
    return 0;
  }
  if (drawn == 2) report_unreadable_once(slot, path, "cut short; the part it lacks stays blank");
  platform::surface_set_color_key(s, 0, 0);
  return 1;
}

int load_picture_raw(int slot, const char* path, int width, int height) {
  create_picture_slot(slot, width, height);
  platform::Surface* s = slot_surface(slot);
  platform::SurfaceAccess access;
  if (!s || !platform::surface_lock(s, &access)) return 0;
  FILE* f = platform::open_file(path, "rb");
  if (!f) {
    report_unreadable_once(slot, path, nullptr);
    platform::surface_unlock(s);
    return 0;
  }
  std::fseek(f, 1078, SEEK_SET);
  const int w = width < access.width ? width : access.width;
  const int h = height < access.height ? height : access.height;
  // Rows are bottom-up and exactly `width` bytes; a short file leaves 255 where it ends.
  for (int row = height - 1; row >= 0; --row)
    for (int column = 0; column < width; ++column) {
      int byte = std::fgetc(f);
      if (row < h && column < w) access.pixels[row * access.pitch + column] = static_cast<uint8_t>(byte);
    }
  std::fclose(f);
  platform::surface_unlock(s);
  platform::surface_set_color_key(s, 0, 0);
  return 1;
}

void set_slot_colour_key(int slot, int index) {
  platform::surface_set_color_key(slot_surface(slot), index, index);
}

void blit_keyed(int x, int y, int slot, int left, int top, int right, int bottom) {
  clipped_copy(display.back_buffer, x, y, slot_surface(slot), left, top, right, bottom, KEYED);
}
void blit_opaque(int x, int y, int slot, int left, int top, int right, int bottom) {
  clipped_copy(display.back_buffer, x, y, slot_surface(slot), left, top, right, bottom, OPAQUE);
}
void slot_blit_keyed(int target_slot, int x, int y, int slot, int left, int top, int right, int bottom) {
  clipped_copy(slot_surface(target_slot), x, y, slot_surface(slot), left, top, right, bottom, KEYED);
}
void slot_blit_opaque(int target_slot, int x, int y, int slot, int left, int top, int right, int bottom) {
  clipped_copy(slot_surface(target_slot), x, y, slot_surface(slot), left, top, right, bottom, OPAQUE);
}
void grab_keyed(int x, int y, int target_slot, int left, int top, int right, int bottom) {
  clipped_copy(slot_surface(target_slot), x, y, display.back_buffer, left, top, right, bottom, KEYED);
}
void grab_opaque(int x, int y, int target_slot, int left, int top, int right, int bottom) {
  clipped_copy(slot_surface(target_slot), x, y, display.back_buffer, left, top, right, bottom, OPAQUE);
}
