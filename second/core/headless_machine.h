// The machine without a window, for tests and replays: pictures in memory that anyone can
// read or paint, the view's persistent image and what is on screen, labels, a log of label
// repaints and sounds, held keys, and a virtual clock that sleeps by jumping to the deadline.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "second/core/machine.h"

namespace v2 {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void set(int x, int y, uint32_t colour) { pixels[size_t(y) * width + x] = colour; }
};

struct LabelState {
  std::string text;
  uint32_t colour = COLOUR_YELLOW;
};

struct RepaintRecord {
  int label;
  std::string text;
  uint32_t colour;
  int64_t at_ns;
};

struct SoundRecord {
  std::string file_name;
  int64_t at_ns;
};

class HeadlessMachine : public Machine {
 public:
  // Tile, character and ending pictures get distinct plain patterns (see the .cpp); the
  // stage and frame pictures start black.
  explicit HeadlessMachine(std::string stage_folder);

  void copy(Picture dest, int dx, int dy, Picture source, int sx, int sy, int w, int h,
            RasterOp op) override;
  void view_show(Picture source, int sx, int sy) override;
  void view_line(int x1, int y1, int x2, int y2, uint32_t colour) override;
  void view_circle(int cx, int cy, int radius, uint32_t colour) override;
  void view_clear() override;
  void label_text(int label, const char* text) override;
  void label_colour(int label, uint32_t colour) override;
  void label_repaint(int label) override;
  void play_sound(const char* file_name) override;
  int key_down(int virtual_key) override;
  int64_t now_ns() override { return clock_ns; }
  void sleep_until_ns(int64_t deadline_ns) override;
  void timer_enable(int on) override { timer_on = on; }
  void game_menu_enable(int on) override { game_menu_on = on; }
  const char* stage_folder() override { return folder.c_str(); }
  void report(const char* line) override { reports.emplace_back(line); }

  // Drivers: hold or release keys by virtual-key code.
  void hold(int virtual_key);
  void release(int virtual_key);
  void release_all();
  // Drivers: 10 ms pass, then the tick runs if the timer is on. 1 = it ran.
  int tick();
  // Drivers: holds `keys`, runs one tick, releases them. 1 = the tick ran.
  int tick_with(std::initializer_list<int> keys);

  Image& picture(Picture which);

  Image view_persistent;  // the view's persistent image
  Image view_screen;      // what the view shows: the persistent image and transient drawing
  LabelState labels[4];   // 1..3
  std::vector<RepaintRecord> repaints;
  std::vector<SoundRecord> sounds;
  std::vector<std::string> reports;
  int64_t clock_ns = 0;
  int64_t slept_ns = 0;   // total time spent in sleep_until_ns
  int sleeps = 0;         // calls of sleep_until_ns
  int frames_shown = 0;   // calls of view_show
  int lines_drawn = 0;
  std::vector<int> circle_radii;
  int keep_screens = 0;               // set: every pause records what the view shows
  std::vector<Image> screens_at_pauses;
  int timer_on = 0;
  int game_menu_on = 1;
  std::string folder;

 private:
  Image stage_, frame_, back_map_, map_pic_[7], map_back_[7], ch_[4], ch_mask_[4], ending_;
  std::vector<int> held_;
};

}  // namespace v2
