// Loading pictures into slots and the six clipped rectangle copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "bmp_writer.h"
#include "engine/display/pictures.h"
#include "tests/support/engine_session.h"

namespace {

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.open_display();
    const auto pal = test_palette();
    for (int i = 0; i < 256; ++i)
      colour.palette_entries[i] = {uint8_t(pal[i] >> 16), uint8_t(pal[i] >> 8), uint8_t(pal[i]), 0};
    create_picture_slot(2, 200, 180);
    // Source: column x holds index x + 1 in rows 0..19, except (3, 3) which is the key 0.
    platform::SurfaceAccess a;
    platform::surface_lock(slot_surface(2), &a);
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 200; ++x) a.pixels[y * a.pitch + x] = static_cast<uint8_t>(x + 1);
    a.pixels[3 * a.pitch + 3] = 0;
    platform::surface_unlock(slot_surface(2));
    fill_surface(display.back_buffer, 200);
  }
  int back(int x, int y) { return pixel_at(display.back_buffer, x, y); }
  EngineSession session;
};

TEST_F(PicturesTest, CopiesClipAgainstTheFrame) {
  struct Case {
    const char* what;
    int x, y, left, top, right, bottom;
    int probe_x, probe_y, expected;
  } cases[] = {
      {"left edge: source columns 10..19 at x 0", -10, 0, 0, 0, 20, 20, 0, 0, 11},
      {"left edge: nothing right of them", -10, 0, 0, 0, 20, 20, 10, 0, 200},
      {"right edge: columns 0..9 at x 310", 310, 0, 0, 0, 20, 20, 319, 0, 10},
      {"bottom edge", 0, 230, 0, 0, 20, 20, 0, 239, 1},
      {"top edge", 0, -15, 0, 0, 20, 20, 0, 4, 1},
      {"beyond the right: nothing", 330, 0, 0, 0, 20, 20, 319, 0, 200},
      {"inverted: nothing", 5, 5, 20, 0, 10, 20, 5, 5, 200},
      {"from the far left: nothing", INT32_MIN, 0, 10, 0, 20, 20, 0, 0, 200},
      {"from the far right: nothing", INT32_MAX, 0, 0, 0, 20, 20, 319, 0, 200},
      {"a source rectangle wider than 32 bits: refused", -10, 0, INT32_MIN, 0, INT32_MAX, 20, 0, 0, 200},
  };
  for (const auto& c : cases) {
    fill_surface(display.back_buffer, 200);
    blit_opaque(c.x, c.y, 2, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(back(c.probe_x, c.probe_y), c.expected) << c.what;
  }
}

TEST_F(PicturesTest, KeyedCopiesSkipIndexZero) {
  blit_keyed(0, 0, 2, 0, 0, 20, 20);
  EXPECT_EQ(back(3, 3), 200);
  EXPECT_EQ(back(4, 3), 5);
  blit_opaque(0, 0, 2, 0, 0, 20, 20);
  EXPECT_EQ(back(3, 3), 0);
}

TEST_F(PicturesTest, SlotCopiesAndGrabs) {
  create_picture_slot(4, 40, 40);
  fill_surface(slot_surface(4), 9);
  slot_blit_keyed(4, 0, 0, 2, 0, 0, 10, 10);
  EXPECT_EQ(pixel_at(slot_surface(4), 3, 3), 9);
  EXPECT_EQ(pixel_at(slot_surface(4), 2, 3), 3);
  slot_blit_opaque(4, 0, 0, 2, 0, 0, 10, 10);
  EXPECT_EQ(pixel_at(slot_surface(4), 3, 3), 0);
  // A copy reaching beyond a small slot is refused whole.
  fill_surface(slot_surface(4), 9);
  slot_blit_opaque(4, 30, 0, 2, 0, 0, 20, 20);
  EXPECT_EQ(pixel_at(slot_surface(4), 35, 5), 9);
  grab_opaque(0, 0, 4, 100, 100, 110, 110);
  EXPECT_EQ(pixel_at(slot_surface(4), 0, 0), 200);
  // Empty or out-of-range slots do nothing.
  blit_opaque(0, 0, 0, 0, 0, 10, 10);
  blit_opaque(0, 0, 99, 0, 0, 10, 10);
  slot_blit_opaque(-3, 0, 0, 2, 0, 0, 10, 10);
  EXPECT_EQ(back(0, 0), 200);
}

TEST_F(PicturesTest, LockedSurfacesRefuseCopies) {
  platform::SurfaceAccess a;
  ASSERT_EQ(platform::surface_lock(display.back_buffer, &a), 1);
  EXPECT_EQ(platform::surface_lock(display.back_buffer, &a), 0);
  blit_opaque(0, 0, 2, 0, 0, 10, 10);
  EXPECT_EQ(a.pixels[0], 200);
  platform::surface_unlock(display.back_buffer);
  ASSERT_EQ(platform::surface_open_dc(display.back_buffer, &a), 1);
  EXPECT_EQ(platform::surface_lock(display.back_buffer, &a), 0);
  platform::surface_close_dc(display.back_buffer);
}

TEST_F(PicturesTest, MissingPictureStillRecreatesTheSlot) {
  EXPECT_EQ(load_picture(3, "data\\pic03.bmp", 200, 50), 0);
  EXPECT_EQ(display.slot_present[3], 1);
  EXPECT_EQ(platform::surface_width(slot_surface(3)), 200);
  EXPECT_EQ(platform::surface_height(slot_surface(3)), 50);
}

TEST_F(PicturesTest, BitmapFormatsMatchTheDisplayPalette) {
  // Expected: the display index of each pixel's colour. Index 45 of the test palette is
  // (0, 0, 51); greys 0..39.
  struct Case {
    const char* what;
    BmpSpec spec;
    int expected[4];
  } cases[] = {
      {"8-bit, same palette, keeps indices", {2, 2, 8, false, test_palette(), {45, 3, 0, 39}}, {45, 3, 0, 39}},
      {"8-bit top-down", {2, 2, 8, true, test_palette(), {45, 3, 0, 39}}, {45, 3, 0, 39}},
      {"4-bit, own palette", {2, 2, 4, false, {0x000000, 0xFFFFFF, 0x000033}, {2, 1, 0, 1}}, {41, 39, 0, 39}},
      {"1-bit", {2, 2, 1, false, {0x000000, 0xFFFFFF}, {1, 0, 0, 1}}, {39, 0, 0, 39}},
      {"24-bit", {2, 2, 24, false, {}, {0xFFFFFF, 0x000033, 0x000000, 0x000000}}, {39, 41, 0, 0}},
      {"32-bit top-down", {2, 2, 32, true, {}, {0x000000, 0xFFFFFF, 0x000033, 0x000000}}, {0, 39, 41, 0}},
      // Red, green, blue, then a middle grey (16 of 31 is 132) with the unused top bit set.
      {"16-bit 5-5-5", {2, 2, 16, false, {}, {0x7C00, 0x03E0, 0x001F, 0xC210}}, {220, 70, 45, 20}},
      // The top bit is red's here: 16 of 31 is (132, 0, 0), nearest (153, 0, 0).
      {"16-bit 5-6-5 by bit fields", {2, 2, 16, false, {}, {0xF800, 0x07E0, 0x001F, 0x8000}, 3, {0xF800, 0x07E0, 0x001F}},
       {220, 70, 45, 148}},
      {"32-bit bit fields, red in the low byte", {2, 2, 32, true, {}, {0xFF, 0xFF00, 0xFF0000, 0xFFFFFFFF}, 3, {0xFF, 0xFF00, 0xFF0000}},
       {220, 70, 45, 39}},
      {"32-bit bit fields of 10 bits",
       {2, 2, 32, false, {}, {0x3FF00000, 0xFFC00, 0x3FF, 0x20000000}, 3, {0x3FF00000, 0xFFC00, 0x3FF}}, {220, 70, 45, 148}},
  };
  for (const auto& c : cases) {
    session.write("data/pic.bmp", make_bmp(c.spec));
    ASSERT_EQ(load_picture(5, "data\\pic.bmp", 2, 2), 1) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel_at(slot_surface(5), i % 2, i / 2), c.expected[i]) << c.what << " " << i;
  }
}

// Run-length pictures, 12 pixels each. The colour table's entry 0 is white (display 39), so a
// pixel the stream leaves out shows as white; entries 1..15 are the display's greys 1..15.
TEST_F(PicturesTest, RunLengthPictures) {
  std::vector<uint32_t> table = test_palette();
  table.resize(16);
  table[0] = 0xFFFFFF;
  struct Case {
    const char* what;
    int width, height, bits;
    uint32_t compression;  // 1: 8 bits an index, 2: 4 bits
    bool top_down;
    std::vector<uint8_t> stream;  // from the bottom row up
    int result;
    std::vector<int> expected;  // top row first
    bool cut_short = false;     // named on standard error as cut short
  } cases[] = {
      {"8 bits: a run, end of line, a padded literal, a delta, end of bitmap",
       4,
       3,
       8,
       1,
       false,
       {3, 5, 0, 0, /**/ 0, 3, 7, 8, 9, 0, 1, 10, 0, 0, /**/ 0, 2, 2, 0, 2, 11, 0, 1},
       1,
       {39, 39, 11, 11, 7, 8, 9, 10, 5, 5, 5, 39}},
      {"8 bits: a run past the right edge is cut there, not wrapped",
       4,
       3,
       8,
       1,
       false,
       {10, 5, 0, 0, 2, 6, 0, 0, 0, 1},
       1,
       {39, 39, 39, 39, 6, 6, 39, 39, 5, 5, 5, 5}},
      {"8 bits: a delta past the top ends the picture",
       4,
       3,
       8,
       1,
       false,
       {1, 5, 0, 2, 0, 200, 1, 6, 0, 0},
       1,
       {39, 39, 39, 39, 39, 39, 39, 39, 5, 39, 39, 39}},
      {"8 bits: the stream ends inside a literal",
       4,
       3,
       8,
       1,
       false,
       {2, 3, 0, 4, 7, 7},
       1,
       {39, 39, 39, 39, 39, 39, 39, 39, 3, 3, 39, 39},
       true},
      {"8 bits: the stream ends inside a delta",
       4,
       3,
       8,
       1,
       false,
       {4, 2, 0, 2, 1},
       1,
       {39, 39, 39, 39, 39, 39, 39, 39, 2, 2, 2, 2},
       true},
      {"8 bits: the stream ends after the bottom row",
       4,
       3,
       8,
       1,
       false,
       {4, 2, 0, 0},
       1,
       {39, 39, 39, 39, 39, 39, 39, 39, 2, 2, 2, 2},
       true},
      {"8 bits: the stream ends with the top row full, without end markers",
       4,
       2,
       8,
       1,
       false,
       {4, 2, 0, 0, 4, 3},
       1,
       {3, 3, 3, 3, 2, 2, 2, 2}},
      {"4 bits: literals of odd and even length, runs of two alternating nibbles",
       6,
       2,
       4,
       2,
       false,
       {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60, 0, 0, /**/ 6, 0x78, 0, 3, 0x9A, 0xB0, 0, 1},
       1,
       {7, 8, 7, 8, 7, 8, 1, 2, 3, 4, 5, 6}},
      {"4 bits: a run past the right edge and more rows than the picture",
       6,
       2,
       4,
       2,
       false,
       {9, 0x12, 0, 0, 2, 0x33, 0, 0, 4, 0x44, 0, 1},
       1,
       {3, 3, 39, 39, 39, 39, 1, 2, 1, 2, 1, 2}},
      {"top-down: refused", 4, 3, 8, 1, true, {12, 5, 0, 1}, 0, {}},
      {"run-length 8 at 4 bits: refused", 4, 3, 4, 1, false, {12, 5, 0, 1}, 0, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const BmpSpec spec{c.width, c.height, c.bits, c.top_down, table, {}, c.compression, {}, c.stream};
    // A name of its own: a slot names a file once a run.
    const std::string name = "data/rle" + std::to_string(n++) + ".bmp";
    session.write(name, make_bmp(spec));
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_picture(5, name.c_str(), c.width, c.height), c.result) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said == "cannot read " + name + ": cut short; the part it lacks stays blank\n", c.cut_short)
        << c.what << ": " << said;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(pixel_at(slot_surface(5), i % c.width, i / c.width), c.expected[i]) << c.what << ", pixel " << i;
  }
}

TEST_F(PicturesTest, HostilePictureFilesNeverReadPastTheirEnd) {
  BmpSpec good{8, 8, 8, false, test_palette(), std::vector<uint32_t>(64, 7)};
  auto truncated = make_bmp(good);
  truncated.resize(truncated.size() - 30);
  auto huge = make_bmp(good);
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
  auto negative_width = make_bmp(good);
  negative_width[21] = 0xFF;
  auto lowest_height = make_bmp(good);
  lowest_height[22] = lowest_height[23] = lowest_height[24] = 0, lowest_height[25] = 0x80;
  auto bad_bits = make_bmp(good);
  bad_bits[28] = 7;
  auto header_only = make_bmp(good);
  header_only.resize(30);
  auto lying_offset = make_bmp(good);
  lying_offset[10] = 0xF0, lying_offset[11] = 0xFF, lying_offset[12] = 0xFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    const char* said;  // the one line on standard error
  } cases[] = {
      {"truncated", truncated, 1, "cut short"},
      {"absurd width", huge, 0, "not a picture"},
      {"negative width", negative_width, 0, "not a picture"},
      {"height INT_MIN", lowest_height, 0, "not a picture"},
      {"unknown depth", bad_bits, 0, "not a picture"},
      {"pixels beyond the file", lying_offset, 1, "cut short"},
      {"not a bitmap", {'G', 'I', 'F', '8', '9', 'a'}, 0, "not a picture"},
      {"empty", {}, 0, "not a picture"},
      {"header only", header_only, 0, "not a picture"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "data/bad" + std::to_string(n++) + ".bmp";
    session.write(name, c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_picture(5, name.c_str(), 8, 8), c.result) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("cannot read " + name + ": " + c.said), 0u) << c.what << ": " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": " << said;  // one line
    EXPECT_EQ(display.slot_present[5], 1) << c.what;
  }
  // Run-length streams of random bytes, mostly small ones so that escapes are common, under
  // pictures smaller and larger than the slot: whatever they say, reads stay inside the file.
  std::mt19937 random(3);
  for (int n = 0; n < 400; ++n) {
    std::vector<uint8_t> stream(1 + random() % 80);
    for (auto& b : stream) b = static_cast<uint8_t>(random() % 3 ? random() % 4 : random());
    const int bits = n % 2 ? 8 : 4;
    const BmpSpec spec{static_cast<int>(random() % 12) + 1, static_cast<int>(random() % 12) + 1, bits, false,
                       test_palette(), {}, bits == 8 ? 1u : 2u, {}, stream};
    session.write("data/bad.bmp", make_bmp(spec));
    EXPECT_EQ(load_picture(5, "data\\bad.bmp", 8, 8), 1) << "stream " << n;
  }
  // The rows of a truncated bottom-up file that are there are the bottom ones.
  session.write("data/bad.bmp", truncated);
  fill_surface(slot_surface(5), 0);
  load_picture(5, "data\\bad.bmp", 8, 8);
  EXPECT_EQ(pixel_at(slot_surface(5), 0, 7), 7);
}

TEST_F(PicturesTest, RawPicturesReadBottomUpRowsOfExactWidth) {
  std::vector<uint8_t> file(1078, 0);
  for (int row = 3; row >= 0; --row)
    for (int x = 0; x < 6; ++x) file.push_back(static_cast<uint8_t>(row * 10 + x));
  file.resize(file.size() - 2);  // the last two bytes (top row's right end) missing
  session.write("raw.bmp", file);
  ASSERT_EQ(load_picture_raw(6, "raw.bmp", 6, 4), 1);
  EXPECT_EQ(pixel_at(slot_surface(6), 0, 3), 30);
  EXPECT_EQ(pixel_at(slot_surface(6), 5, 3), 35);
  EXPECT_EQ(pixel_at(slot_surface(6), 3, 0), 3);
  EXPECT_EQ(pixel_at(slot_surface(6), 4, 0), 255);
  EXPECT_EQ(load_picture_raw(6, "missing.bmp", 6, 4), 0);
  EXPECT_EQ(platform::surface_is_locked(slot_surface(6)), 0);
}

}  // namespace
