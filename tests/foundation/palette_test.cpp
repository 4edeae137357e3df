// The palette file and the colour tables with their cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bmp_writer.h"
#include "tests/support/engine_session.h"

namespace {

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { session.open_display(); }
  EngineSession session;
};

TEST_F(PaletteTest, IdenticalColoursGiveZeroEverywhereButTheDiagonal) {
  session.write("pal.bmp", make_palette_bmp(std::vector<uint32_t>(256, 0x102030)));
  ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(colour.blend_table[a * 256 + b], a == b ? a : 0) << a << "," << b;
  for (int i = 0; i < SHADE_LEVELS * 256; ++i) ASSERT_EQ(colour.shade_tables[i], 0) << i;
}

TEST_F(PaletteTest, CacheIsWrittenOnceAndReadsBackTheSameTables) {
  session.write("pal.bmp", make_palette_bmp(test_palette()));
  ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
  const ColourTables computed = colour;
  EXPECT_EQ(session.read("palfile.dat").size(), 39552u);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(colour.blend_table[a * 256 + b], colour.blend_table[b * 256 + a]);
  // Ramp 7 is the grey ramp; level 0 inverts: black's inverse is white (index 39).
  for (int i = 0; i < 256; i += 17) EXPECT_EQ(colour.colour_ramps[7 * 256 + i], find_nearest_colour(i, i, i));
  EXPECT_EQ(colour.shade_tables[0], 39);

  reset_colour_tables();
  ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
  EXPECT_EQ(std::memcmp(colour.blend_table, computed.blend_table, sizeof computed.blend_table), 0);
  EXPECT_EQ(std::memcmp(colour.shade_tables, computed.shade_tables, sizeof computed.shade_tables), 0);
  EXPECT_EQ(std::memcmp(colour.colour_ramps + 256, computed.colour_ramps + 256, 13 * 256), 0);
}

TEST_F(PaletteTest, ACacheOfAnyOtherSizeIsComputedAgainAndRewritten) {
  session.write("pal.bmp", make_palette_bmp(test_palette()));
  ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
  const ColourTables computed = colour;
  const std::vector<uint8_t> whole = session.read("palfile.dat");
  ASSERT_EQ(whole.size(), size_t{PALETTE_CACHE_BYTES});
  struct Case {
    size_t size;
    const char* line;  // standard error, once
  } cases[] = {{0, "too short"}, {100, "too short"}, {PALETTE_CACHE_BYTES - 1, "too short"},
               {PALETTE_CACHE_BYTES + 1, "too long"}, {2 * PALETTE_CACHE_BYTES, "too long"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.size, 7);  // a colour that no table holds everywhere
    session.write("palfile.dat", bytes);
    reset_colour_tables();
    testing::internal::CaptureStderr();
    ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1) << c.size;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("cannot read palfile.dat: "), 0u) << c.size << ": " << said;
    EXPECT_NE(said.find(c.line), std::string::npos) << c.size << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.size << ": " << said;
    EXPECT_EQ(std::memcmp(colour.blend_table, computed.blend_table, sizeof computed.blend_table), 0) << c.size;
    EXPECT_EQ(std::memcmp(colour.shade_tables, computed.shade_tables, sizeof computed.shade_tables), 0) << c.size;
    EXPECT_EQ(std::memcmp(colour.colour_ramps + 256, computed.colour_ramps + 256, 13 * 256), 0) << c.size;
    EXPECT_EQ(session.read("palfile.dat"), whole) << c.size;
  }
  // A cache of the right size is used as it stands, whatever it holds, and said nothing about.
  session.write("palfile.dat", std::vector<uint8_t>(PALETTE_CACHE_BYTES, 7));
  testing::internal::CaptureStderr();
  ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(colour.blend_table[0 * 256 + 1], 7);
  EXPECT_EQ(colour.blend_table[1 * 256 + 0], 7);  // mirrored
  EXPECT_EQ(colour.blend_table[5 * 256 + 5], 5);  // diagonal rebuilt
  EXPECT_EQ(colour.blend_table[254 * 256 + 255], 7);
  EXPECT_EQ(colour.shade_tables[13 * 256 + 255], 7);
  EXPECT_EQ(colour.colour_ramps[13 * 256 + 255], 7);
  EXPECT_EQ(session.read("palfile.dat").size(), size_t{PALETTE_CACHE_BYTES});
}

TEST_F(PaletteTest, ShortOrMissingPaletteFile) {
  EXPECT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 0);
  EXPECT_TRUE(session.read("palfile.dat").empty());
  auto bytes = make_palette_bmp(test_palette());
  bytes.resize(54 + 4 * 10 + 2);  // entry 10 half there
  session.write("pal.bmp", bytes);
  ASSERT_EQ(load_palette_bmp("pal.bmp"), 1);
  EXPECT_EQ(colour.palette_entries[10].blue, test_palette()[10] & 255);
  EXPECT_EQ(colour.palette_entries[10].green, (test_palette()[10] >> 8) & 255);
  EXPECT_EQ(colour.palette_entries[10].red, 255);  // bytes after the end read as 255
  EXPECT_EQ(colour.palette_entries[200].flags, 255);
}

TEST_F(PaletteTest, PaletteRangeIsCheckedBeforeSending) {
  for (auto& e : colour.palette_entries) e = {1, 2, 3, 0};
  set_palette_range(255, 2);
  EXPECT_EQ(platform::palette_entries_now()[255].red, 0);
  set_palette_range(0, 256);
  EXPECT_EQ(platform::palette_entries_now()[255].red, 1);
  save_palette();
  colour.palette_entries[4].green = 99;
  restore_palette();
  EXPECT_EQ(colour.palette_entries[4].green, 2);
}

}  // namespace
