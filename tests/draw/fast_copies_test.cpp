// The vectorised keyed copy and nearest-colour search against their plain loops.
#include <cstring>
#include <random>

#include "draw_session.h"
#include "reference.h"

namespace {

TEST(KeyedCopy, SameAsThePlainLoop) {
  DrawSession s;
  std::mt19937 random(7);
  platform::Surface* source = platform::surface_create(300, 40);
  platform::Surface* target = platform::surface_create(310, 50);
  // Mostly colours near the keys, so that runs of keyed and unkeyed pixels mix.
  DrawSession::paint(source, [&](int, int) { return static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 12); });
  struct Key {
    int low, high;
  };
  const Key keys[] = {{0, 0}, {5, 9}, {9, 5}, {-3, 2}, {250, 300}, {300, 400}, {0, 255}, {-10, -1}, {11, 11}};
  const int widths[] = {1, 5, 15, 16, 17, 20, 31, 32, 33, 240, 300};
  for (Key k : keys)
    for (int w : widths)
      for (int x : {0, 3, 10}) {
        DrawSession::paint(target, [](int x, int y) { return static_cast<uint8_t>(x + 3 * y); });
        auto want = DrawSession::pixels(target);
        const auto from = DrawSession::pixels(source);
        const int sx = (300 - w) / 2, h = 30;
        for (int row = 0; row < h; ++row)
          reference::keyed_copy(want.data() + (5 + row) * 310 + x, from.data() + (2 + row) * 300 + sx, w, k.low, k.high);
        platform::surface_set_color_key(source, k.low, k.high);
        const platform::Rect r{sx, 2, sx + w, 2 + h};
        ASSERT_EQ(platform::surface_blt_fast(target, x, 5, source, &r, platform::BLT_WAIT | platform::BLT_SRCKEY), 1);
        ASSERT_TRUE(DrawSession::pixels(target) == want) << "key " << k.low << ".." << k.high << " width " << w << " at " << x;
      }
  platform::surface_release(source);
  platform::surface_release(target);
}

std::vector<uint8_t> palette_bmp(const std::vector<platform::PaletteEntry>& entries) {
  std::vector<uint8_t> b(54 + 1024, 0);
  b[0] = 'B', b[1] = 'M';
  for (int i = 0; i < 256; ++i) {
    b[54 + 4 * i] = entries[i].blue;
    b[55 + 4 * i] = entries[i].green;
    b[56 + 4 * i] = entries[i].red;
  }
  return b;
}

TEST(ColourTables, SameAsThePlainNearestSearch) {
  DrawSession s;
  std::mt19937 random(11);
  std::vector<std::vector<platform::PaletteEntry>> palettes;
  std::vector<platform::PaletteEntry> p(256);
  for (auto& e : p) e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
  palettes.push_back(p);
  for (auto& e : p) e = {uint8_t(random() % 4 * 85), uint8_t(random() % 3 * 127), uint8_t(random() % 2 * 255), 0};
  palettes.push_back(p);  // many repeats: ties go to the lowest index
  for (auto& e : p) e = {0, 0, 0, 0};
  palettes.push_back(p);  // white is as far as it gets: the search finds nothing nearer
  for (int i = 0; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  palettes.push_back(p);
  static uint8_t blend[256 * 256], shade[SHADE_LEVELS * 256], ramps[SHADE_LEVELS * 256];
  for (size_t n = 0; n < palettes.size(); ++n) {
    const auto bytes = palette_bmp(palettes[n]);
    std::ofstream(s.path("pal.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::filesystem::remove(s.path("palfile.dat"));
    ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
    reference::compute_colour_tables(blend, shade, ramps);
    EXPECT_EQ(std::memcmp(colour.blend_table, blend, sizeof blend), 0) << "palette " << n;
    EXPECT_EQ(std::memcmp(colour.shade_tables, shade, sizeof shade), 0) << "palette " << n;
    EXPECT_EQ(std::memcmp(colour.colour_ramps + 256, ramps + 256, sizeof ramps - 256), 0) << "palette " << n;
  }
}

}  // namespace
