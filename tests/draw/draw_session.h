// A headless display for the drawing tests: back buffer and slots in a temporary program
// folder, colour tables filled by a formula, the sine table built; and fixture frames kept as
// text under fixtures/, rewritten when VX_UPDATE_FIXTURES=1.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "platform/messages.h"
#include "reference.h"
#include "tests/support/engine_session.h"

// Blend and shade formulas that are not symmetric, so a swapped operand shows.
inline uint8_t test_blend(int a, int b) { return static_cast<uint8_t>(a * 7 + b * 3 + 1); }
inline uint8_t test_shade(int level, int p) { return static_cast<uint8_t>(p * (level + 3) + level); }

inline uint8_t back_pattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13 + 5); }
// Picture slots: every seventh diagonal is colour 0, the key of most cases.
inline uint8_t slot_pattern(int x, int y) { return (x + y) % 7 == 0 ? 0 : static_cast<uint8_t>(x * 5 + y * 11 + 3); }

// The whole memory of a surface, padding included, and its layout: a drawing must leave the
// padding alone.
struct SurfaceMemory {
  std::vector<uint8_t> bytes;
  int32_t pitch = 0, width = 0, height = 0;
};

inline reference::View view_of(SurfaceMemory& m) { return {m.bytes.data(), m.pitch, m.width, m.height}; }

class DrawSession : public EngineSession {
 public:
  explicit DrawSession(int extra_pitch = 0) {
    host.open_window("draw");
    // Created before the display so that every surface gets the extra pitch.
    platform::device_create(platform::DEFAULT_DISPLAY_MEMORY);
    platform::device_set_extra_pitch(extra_pitch);
    init_display(1, 320, 240);
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) colour.blend_table[a * 256 + b] = test_blend(a, b);
    for (int level = 0; level < SHADE_LEVELS; ++level)
      for (int p = 0; p < 256; ++p) colour.shade_tables[level * 256 + p] = test_shade(level, p);
    build_sine_table();
    paint(display.back_buffer, back_pattern);
  }
  // A picture slot of the given size holding slot_pattern (or `pattern`).
  void picture(int slot, int width, int height, uint8_t (*pattern)(int, int) = slot_pattern) {
    create_picture_slot(slot, width, height);
    paint(slot_surface(slot), pattern);
  }
  static void paint(platform::Surface* s, const std::function<uint8_t(int, int)>& f) {
    platform::SurfaceAccess a;
    ASSERT_TRUE(platform::surface_lock(s, &a));
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) a.pixels[y * a.pitch + x] = f(x, y);
    platform::surface_unlock(s);
  }
  // A surface painted with `pattern`, its padding a colour no pattern here comes near.
  static void paint_with_padding(platform::Surface* s, uint8_t (*pattern)(int, int)) {
    platform::SurfaceAccess a;
    ASSERT_TRUE(platform::surface_lock(s, &a));
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.pitch; ++x) a.pixels[y * a.pitch + x] = x < a.width ? pattern(x, y) : 0xA5;
    platform::surface_unlock(s);
  }
  static SurfaceMemory memory(platform::Surface* s) {
    platform::SurfaceAccess a;
    if (!s || !platform::surface_lock(s, &a)) return {};
    SurfaceMemory m{std::vector<uint8_t>(a.pixels, a.pixels + static_cast<size_t>(a.pitch) * a.height), a.pitch, a.width,
                    a.height};
    platform::surface_unlock(s);
    return m;
  }
  static void restore(platform::Surface* s, const SurfaceMemory& m) {
    platform::SurfaceAccess a;
    ASSERT_TRUE(platform::surface_lock(s, &a));
    std::copy(m.bytes.begin(), m.bytes.end(), a.pixels);
    platform::surface_unlock(s);
  }
  // The pixels of a surface, row after row without padding.
  static std::vector<uint8_t> pixels(platform::Surface* s) {
    std::vector<uint8_t> out;
    platform::SurfaceAccess a;
    if (!platform::surface_lock(s, &a)) return out;
    for (int y = 0; y < a.height; ++y) out.insert(out.end(), a.pixels + y * a.pitch, a.pixels + y * a.pitch + a.width);
    platform::surface_unlock(s);
    return out;
  }
  static int at(platform::Surface* s, int x, int y) {
    platform::SurfaceAccess a;
    if (!platform::surface_lock(s, &a)) return -1;
    const int v = a.pixels[y * a.pitch + x];
    platform::surface_unlock(s);
    return v;
  }
  static int count_differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  int back(int x, int y) const { return at(display.back_buffer, x, y); }
  void reset_back() const { paint(display.back_buffer, back_pattern); }
  std::vector<uint8_t> back_pixels() const { return pixels(display.back_buffer); }
  // Pixels of the back buffer that differ from `before`.
  int changed(const std::vector<uint8_t>& before) const {
    const auto now = back_pixels();
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
    return n;
  }
};

// The text of a fixture file: cases, each a title line and rows of two-digit hex pixels.
class FixtureFile {
 public:
  explicit FixtureFile(std::string name) : name_(std::move(name)) {}
  void add(const std::string& title, platform::Surface* s, int x, int y, int w, int h) {
    text_ << "# " << title << "\n";
    const auto all = DrawSession::pixels(s);
    const int width = platform::surface_width(s);
    char hex[3];
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) {
        std::snprintf(hex, sizeof hex, "%02x", all[row * width + column]);
        text_ << hex;
      }
      text_ << "\n";
    }
  }
  // Compares with the stored file, or rewrites it under VX_UPDATE_FIXTURES=1.
  ::testing::AssertionResult matches() const {
    const std::string file = std::string(VX_DRAW_FIXTURES) + "/" + name_ + ".txt";
    const char* update = std::getenv("VX_UPDATE_FIXTURES");
    if (update && std::string(update) == "1") {
      std::ofstream(file, std::ios::binary) << text_.str();
      return ::testing::AssertionSuccess() << "rewrote " << file;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no fixture " << file << " (VX_UPDATE_FIXTURES=1 writes it)";
    std::stringstream stored;
    stored << in.rdbuf();
    return first_difference(stored.str(), text_.str(), file);
  }

 private:
  static ::testing::AssertionResult first_difference(const std::string& want, const std::string& got, const std::string& file) {
    std::istringstream a(want), b(got);
    std::string la, lb, title;
    for (int line = 1;; ++line) {
      const bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
      if (!more_a && !more_b) return ::testing::AssertionSuccess();
      if (more_b && lb.rfind("# ", 0) == 0) title = lb;
      if (more_a != more_b || la != lb)
        return ::testing::AssertionFailure() << file << " line " << line << " in case '" << title << "'\n  want " << la
                                             << "\n  got  " << lb;
    }
  }
  std::string name_;
  std::ostringstream text_;
};
