// The rotated blit: samples at the right angles with the table's 359, visibility, refusals, and
// every fast form against the plain loop over all angles.
#include "draw_session.h"
#include "reference.h"

namespace {

uint8_t column_index(int x, int) { return static_cast<uint8_t>(x); }
uint8_t row_index(int, int y) { return static_cast<uint8_t>(y); }

TEST(Rotate, TheTablesCosineOf359ResamplesAtAngleZero) {
  DrawSession s;
  EXPECT_EQ(core.sine_table[90], 359);
  s.picture(1, 250, 240, column_index);
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 240, 240, -1), 1);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(s.back(i, 7), (120 + 359 * i) / 360) << i;
  EXPECT_EQ(s.back(120, 7), 120);
  EXPECT_EQ(s.back(121, 7), 120);
  EXPECT_EQ(s.back(239, 7), 238);  // source column 239 is never shown
  s.picture(1, 250, 240, row_index);
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 240, 240, -1), 1);
  for (int j = 0; j < 240; ++j) ASSERT_EQ(s.back(7, j), (120 + 359 * j) / 360) << j;
}

TEST(Rotate, HalfAndQuarterTurns) {
  DrawSession s;
  s.picture(1, 250, 240, column_index);
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 180, 1, 0, 0, 240, 240, -1), 1);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(s.back(i, 100), (360 * 120 + 359 * (120 - i)) / 360) << i;
  EXPECT_EQ(s.back(0, 100), 239);
  // A quarter turn counter-clockwise: the source's lower rows come out on the right.
  s.picture(1, 250, 240, row_index);
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 90, 1, 0, 0, 240, 240, -1), 1);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(s.back(i, 50), (120 + 359 * i) / 360) << i;
  EXPECT_GE(s.back(239, 50), 230);
  EXPECT_LE(s.back(0, 50), 1);
}

TEST(Rotate, WindowBordersClippingAndKey) {
  DrawSession s;
  s.picture(1, 250, 240);
  // A 200 x 200 window centred in 240 x 240 leaves a border: 20 pixels at the top and left;
  // the step of 359/360 stretches the picture by one pixel, so 19 at the bottom and right.
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 20, 20, 220, 220, -1), 1);
  for (int k = 0; k < 240; ++k) {
    ASSERT_EQ(s.back(k, 19), back_pattern(k, 19)) << k;
    ASSERT_EQ(s.back(19, k), back_pattern(19, k)) << k;
    ASSERT_EQ(s.back(k, 221), back_pattern(k, 221)) << k;
    ASSERT_EQ(s.back(221, k), back_pattern(221, k)) << k;
  }
  EXPECT_EQ(s.back(20, 20), slot_pattern(20, 20));
  EXPECT_EQ(s.back(220, 220), slot_pattern(20 + 199, 20 + 199));
  // Off the left edge: columns 0..189 drawn, 190 onwards untouched.
  s.reset_back();
  ASSERT_EQ(blit_rotated(-50, 0, 190, 240, 0, 1, 0, 0, 240, 240, -1), 1);
  for (int j = 0; j < 240; ++j) {
    const int sv = (120 + 359 * j) / 360;
    ASSERT_EQ(s.back(0, j), slot_pattern((120 + 359 * 50) / 360, sv));
    ASSERT_EQ(s.back(189, j), slot_pattern((120 + 359 * 239) / 360, sv));
    ASSERT_EQ(s.back(190, j), back_pattern(190, j));
  }
  // Key 0 keeps the destination wherever the sample is 0.
  s.reset_back();
  ASSERT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 240, 240, 0), 1);
  EXPECT_EQ(s.back(0, 0), back_pattern(0, 0));  // source (0, 0) is 0
  EXPECT_EQ(s.back(1, 0), slot_pattern(1, 0));
}

TEST(Rotate, RefusalsAndNothingVisible) {
  DrawSession s;
  s.picture(1, 250, 240);
  s.picture(2, 64, 48);
  const auto before = s.back_pixels();
  // Nothing visible: 1 without locking (the source is locked here, so a lock would fail).
  platform::SurfaceAccess held;
  ASSERT_TRUE(platform::surface_lock(slot_surface(1), &held));
  EXPECT_EQ(blit_rotated(330, 0, 570, 240, 0, 1, 0, 0, 240, 240, -1), 1);
  EXPECT_EQ(blit_rotated(0, -300, 240, -60, 0, 1, 0, 0, 240, 240, -1), 1);
  EXPECT_EQ(blit_rotated(10, 0, 0, 240, 0, 1, 0, 0, 240, 240, -1), 1);  // reversed
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 240, 240, -1), 0);  // the lock fails
  platform::surface_unlock(slot_surface(1));
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 360, 1, 0, 0, 240, 240, -1), 0);
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, -1, 1, 0, 0, 240, 240, -1), 0);
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 251, 240, -1), 0);  // outside the slot
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 0, 5, 0, 0, 10, 10, -1), 0);    // empty slot
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 10, 0, 0, 240, -1), 1);   // reversed source: no sample
  EXPECT_EQ(s.changed(before), 0);
  set_draw_target(1);
  EXPECT_EQ(blit_rotated(0, 0, 240, 240, 0, 1, 0, 0, 240, 240, -1), 0);
  EXPECT_EQ(blit_rotated(0, 0, 64, 48, 0, 2, 0, 0, 64, 48, -1), 1);  // into slot 1 is fine
  EXPECT_FALSE(platform::surface_is_locked(slot_surface(1)) || platform::surface_is_locked(slot_surface(2)));
  reset_draw_target();
  // Huge rectangles draw only the visible part, quickly.
  EXPECT_EQ(blit_rotated(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2, 37, 1, 0, 0, 240, 240, -1), 1);
}

// Small rotations whose pixels are kept as a fixture.
TEST(Rotate, Samples) {
  DrawSession s;
  s.picture(2, 64, 48);
  FixtureFile fixture("rotations");
  for (int angle : {0, 37, 90, 135, 180, 270, 300}) {
    s.reset_back();
    ASSERT_EQ(blit_rotated(2, 2, 18, 14, angle, 2, 4, 4, 20, 16, 0), 1);
    fixture.add("blit_rotated(2, 2, 18, 14, " + std::to_string(angle) + ", 2, 4, 4, 20, 16, 0)", display.back_buffer, 0, 0,
                20, 16);
  }
  EXPECT_TRUE(fixture.matches());
}

struct Config {
  const char* name;
  int dx1, dy1, dx2, dy2, slot, sx1, sy1, sx2, sy2, key;
};

// Every angle, several sizes and offsets, each fast form the processor has against the plain
// loop of the reference.
void compare_all_angles(int extra_pitch) {
  DrawSession s(extra_pitch);
  s.picture(1, 250, 240);
  s.picture(2, 160, 120);
  s.picture(3, 41, 29);
  s.picture(7, 320, 240);
  const Config configs[] = {
      {"view", 0, 0, 240, 240, 1, 0, 0, 240, 240, -1},
      {"scroll window", 20, 20, 220, 220, 1, 17, 23, 217, 223, -1},
      {"larger source off the bottom-left", -30, 170, 70, 250, 2, 0, 0, 160, 120, 0},
      {"odd sizes off the top-right", 300, -10, 337, 43, 3, 0, 0, 41, 29, 7},
      {"whole frame", 0, 0, 320, 240, 7, 0, 0, 320, 240, -1},
      {"small inner source", 5, 3, 21, 12, 2, 3, 4, 9, 30, 0},
      {"narrow", 100, 0, 116, 240, 1, 200, 0, 216, 240, 3},
  };
  const int best = draw_fast_paths();
  const auto start = s.back_pixels();
  for (const Config& c : configs) {
    platform::SurfaceAccess src;
    ASSERT_TRUE(platform::surface_lock(slot_surface(c.slot), &src));
    const std::vector<uint8_t> source(src.pixels, src.pixels + src.pitch * src.height);
    platform::surface_unlock(slot_surface(c.slot));
    for (int angle = 0; angle < 360; ++angle) {
      std::vector<uint8_t> want = start;
      reference::blit_rotated({want.data(), 320, 320, 240}, {const_cast<uint8_t*>(source.data()), src.pitch, src.width, src.height},
                              core.sine_table, c.dx1, c.dy1, c.dx2, c.dy2, angle, c.sx1, c.sy1, c.sx2, c.sy2, c.key);
      for (int level = FAST_NONE; level <= best; ++level) {
        draw.fast_paths = level;
        DrawSession::paint(display.back_buffer, back_pattern);
        ASSERT_EQ(blit_rotated(c.dx1, c.dy1, c.dx2, c.dy2, angle, c.slot, c.sx1, c.sy1, c.sx2, c.sy2, c.key), 1);
        ASSERT_TRUE(s.back_pixels() == want) << c.name << " at " << angle << " degrees, fast paths " << level;
      }
    }
  }
}

TEST(Rotate, FastFormsGiveThePlainPixels) { compare_all_angles(0); }
TEST(Rotate, FastFormsGiveThePlainPixelsWithAWiderPitch) { compare_all_angles(13); }

}  // namespace
