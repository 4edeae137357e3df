// A headless display for the text and shape tests: back buffer and slot 7 at 320 x 240, a test
// palette, the font record, and helpers to read what was drawn.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/headless/headless_host.h"

// Palette indices of the test palette: a grey ramp (index i = i, i, i) except these.
constexpr int RED = 1, GREEN = 2, BLUE = 3, BLUE_AGAIN = 200;
constexpr uint32_t RGB_RED = 0x0000FF, RGB_GREEN = 0x00FF00, RGB_BLUE = 0xFF0000, RGB_WHITE = 0xFFFFFF;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; empty when equal
  bool empty() const { return left >= right || top >= bottom; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

class DrawSession : public ::testing::Test {
 public:
  void SetUp() override {
    reset();
    platform::set_host(&host);
    host.open_window("test");
    for (int i = 0; i < 256; ++i) colour.palette_entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    colour.palette_entries[RED] = {255, 0, 0, 0};
    colour.palette_entries[GREEN] = {0, 255, 0, 0};
    colour.palette_entries[BLUE] = {0, 0, 255, 0};
    colour.palette_entries[BLUE_AGAIN] = {0, 0, 255, 0};
    init_display(1, 320, 240);
    platform::palette_set_entries(0, 256, colour.palette_entries);
    alloc_font_record();
  }
  void TearDown() override { reset(); }
  static void reset() {
    free_font_record();
    reset_shell();  // no report log: the display writes none
    platform::device_release();
    reset_display();
    reset_colour_tables();
  }

  static std::vector<uint8_t> pixels(platform::Surface* s) {
    platform::SurfaceAccess a;
    std::vector<uint8_t> out;
    if (!platform::surface_lock(s, &a)) return out;
    for (int y = 0; y < a.height; ++y) out.insert(out.end(), a.pixels + y * a.pitch, a.pixels + y * a.pitch + a.width);
    platform::surface_unlock(s);
    return out;
  }
  static void fill(platform::Surface* s, int index) { platform::surface_fill(s, nullptr, index); }
  static int at(platform::Surface* s, int x, int y) {
    auto p = pixels(s);
    return p.empty() ? -1 : p[y * platform::surface_width(s) + x];
  }
  int back(int x, int y) const { return at(display.back_buffer, x, y); }
  // The smallest box holding every pixel of the back buffer that is not `background`
  // (or, with `only` >= 0, every pixel of index `only`).
  static Box changed(int background, int only = -1, platform::Surface* s = display.back_buffer) {
    const auto p = pixels(s);
    const int w = platform::surface_width(s), h = platform::surface_height(s);
    Box b{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = p[y * w + x];
        if (only >= 0 ? v != only : v == background) continue;
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
      }
    return b.empty() ? Box{} : b;
  }

  platform::HeadlessHost host;
};
