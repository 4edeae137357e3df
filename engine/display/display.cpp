#include "engine/display/display.h"

#include <cstdio>

#include "engine/core/core.h"
#include "engine/display/palette.h"
#include "platform/keys.h"
#include "platform/text_encoding.h"

DisplayGlobals display;

namespace {
// The log is read as code page 932: each format is converted once from its UTF-8 text.
enum LogLine {
  LOG_TOTAL, LOG_PRIMARY, LOG_BACK, LOG_BUFFER, LOG_SLOT, LOG_RELEASE_ONE, LOG_RELEASE_SHUTDOWN,
  LOG_RELEASED_ALL, LOG_LINES
};
const char* const LOG_TEXTS[LOG_LINES] = {
    "総VRAM容量   %9.2lf KB\n",
    "VRAM空き容量 %9.2lf KB プライマリサーフェス\n",
    "VRAM空き容量 %9.2lf KB バックサーフェス\n",
    "VRAM空き容量 %9.2lf KB バッファスプライトサーフェス\n",
    "VRAM空き容量   %9.2lf KB スプライト番号 %2d\n",
    "VRAM容量   %9.2lf KB スプライト解放(ユーザ指示)\n",
    "VRAM空き容量   %9.2lf KB スプライト解放\n",
    "全解放後VRAM空き容量   %9.2lf KB\n",
};

const char* log_format(LogLine line) {
  static char formats[LOG_LINES][96];
  static bool converted = false;
  if (!converted) {
    for (int i = 0; i < LOG_LINES; ++i) platform::utf8_to_cp932(LOG_TEXTS[i], formats[i], sizeof formats[i]);
    converted = true;
  }
  return formats[line];
}

void log_memory(LogLine line, double bytes) {
  if (!core.report_log) return;
  char text[160];
  std::snprintf(text, sizeof text, log_format(line), bytes / 1024.0);
  write_report_line(text);
}
void log_memory_slot(LogLine line, double bytes, int slot) {
  if (!core.report_log) return;
  char text[160];
  std::snprintf(text, sizeof text, log_format(line), bytes / 1024.0, slot);
  write_report_line(text);
}
}  // namespace

void reset_display() { display = DisplayGlobals{}; }

platform::Surface* slot_surface(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT || !display.slot_present[slot]) return nullptr;
  return display.slots[slot];
}

platform::Surface* draw_target_surface() {
  return display.draw_target < 0 ? display.back_buffer : slot_surface(display.draw_target);
}

uint32_t free_video_memory() { return platform::device_free_memory(); }

int init_display(platform::WindowHandle, int width, int height) {
  using namespace platform;
  if (!device_create(DEFAULT_DISPLAY_MEMORY)) return 0;
  display.ddraw_object = 1;
  log_memory(LOG_TOTAL, device_total_memory());
  display.primary = surface_create_primary(width, height);
  log_memory(LOG_PRIMARY, free_video_memory());
  display.back_buffer = surface_back_buffer(display.primary);
  log_memory(LOG_BACK, free_video_memory());
  palette_set_entries(0, 256, colour.palette_entries);
  display.display_palette = 1;
  display.slots[7] = surface_create(width, height);
  surface_set_color_key(display.slots[7], 0, 0);
  display.slot_present[7] = display.slots[7] != nullptr;
  display.slot_width[7] = width;
  display.slot_height[7] = height;
  log_memory(LOG_BUFFER, free_video_memory());
  return 1;
}

void create_picture_slot(int slot, int width, int height) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  if (display.slots[slot]) platform::surface_release(display.slots[slot]);
  display.slots[slot] = nullptr;
  display.slot_present[slot] = 0;
  display.slot_width[slot] = width;
  display.slot_height[slot] = height;
  display.slots[slot] = platform::surface_create(width, height);
  platform::surface_set_color_key(display.slots[slot], 0, 0);
  // A failed creation leaves the slot empty; operations on it do nothing.
  display.slot_present[slot] = display.slots[slot] != nullptr;
  log_memory_slot(LOG_SLOT, free_video_memory(), slot);
}

void release_picture_slot(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  if (display.slots[slot]) platform::surface_release(display.slots[slot]);
  display.slots[slot] = nullptr;
  display.slot_present[slot] = 0;
  log_memory(LOG_RELEASE_ONE, free_video_memory());
}

int present_frame(int clear, int colour_index) {
  using namespace platform;
  display.present_rect = Rect{0, 0, 320, 240};
  const bool f9 = host().key_state(VK_F9) < 0;
  if (display.screenshot_latch == 0 && f9) {
    display.screenshot_latch = 1;
    take_screenshot();
  } else if (display.screenshot_latch == 1 && !f9) {
    display.screenshot_latch = 0;
  }
  int result;
  if (display.flip_mode == 1)
    result = surface_flip(display.primary);
  else
    result = surface_blt_fast(display.primary, 0, 0, display.back_buffer, &display.present_rect, BLT_WAIT);
  if (clear == 1) result = surface_fill(display.back_buffer, nullptr, colour_index);
  return result;
}

void restore_surfaces() {
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    if (display.slots[slot] && platform::surface_is_lost(display.slots[slot]))
      platform::surface_restore(display.slots[slot]);
  if (display.primary && platform::surface_is_lost(display.primary)) platform::surface_restore(display.primary);
  present_frame(1, 0);
}

void release_display() {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (!display.slots[slot]) continue;
    platform::surface_release(display.slots[slot]);
    display.slots[slot] = nullptr;
    display.slot_present[slot] = 0;
    log_memory(LOG_RELEASE_SHUTDOWN, free_video_memory());
  }
  display.display_palette = 0;
  if (display.primary) platform::surface_release(display.primary);
  display.primary = nullptr;
  display.back_buffer = nullptr;
  log_memory(LOG_RELEASED_ALL, free_video_memory());
  if (display.ddraw_object) platform::device_release();
  display.ddraw_object = 0;
}
