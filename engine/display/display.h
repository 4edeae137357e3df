// The display: back buffer, the eight picture slots, presenting frames and the memory log.
// Calls marked "offered" are the library's own: no program makes them today; they stay, with
// their tests, because the engine offers them.
#pragma once
#include <cstdint>

#include "platform/display_device.h"
#include "platform/messages.h"

constexpr int SLOT_COUNT = 8;
constexpr int FRAME_WIDTH = 320, FRAME_HEIGHT = 240;

struct DisplayGlobals {
  int32_t ddraw_object = 0;                 // 1 while the device exists
  platform::Surface* primary = nullptr;     // the visible surface
  platform::Surface* back_buffer = nullptr; // 320 x 240, 8 bits: every frame is drawn here
  int32_t display_palette = 0;              // 1 while the 256-entry palette is attached
  platform::Surface* slots[SLOT_COUNT] = {};  // the picture slots; null until created
  int32_t slot_present[SLOT_COUNT] = {};    // 1 while the slot holds a surface it created
  int32_t slot_width[SLOT_COUNT] = {};      // size the slot was last created with
  int32_t slot_height[SLOT_COUNT] = {};     // (both by slot)
  char slot_reported_file[SLOT_COUNT][128] = {};  // the file last named as unusable, per slot
  platform::Rect present_rect = {0, 0, 320, 240};  // the part of the back buffer shown
  int32_t draw_target = -1;       // -1 = back buffer, 0..7 = picture slot
  int32_t screenshot_latch = 0;   // 1 from the F9 press that took a screenshot until F9 is let go
  int32_t flip_mode = 0;  // 1: present_frame flips pages (F10 held when the window opened)
};
extern DisplayGlobals display;

void reset_display();
int init_display(platform::WindowHandle window, int width, int height);
void release_display();
void create_picture_slot(int slot, int width, int height);
void release_picture_slot(int slot);  // offered
int present_frame(int clear, int colour);
void restore_surfaces();
uint32_t free_video_memory();
// The surface of a slot, or null for an empty slot or a number outside 0..7.
platform::Surface* slot_surface(int slot);
// The surface of the current draw target (back buffer or slot), or null.
platform::Surface* draw_target_surface();
// Called by present_frame once per F9 press (screenshot.cpp).
void take_screenshot();
int write_screenshot(const char* name);
