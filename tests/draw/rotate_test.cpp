// The rotated blit: samples at the right angles with the table's 359, visibility, refusals, and
// every fast form against the plain loop on random calls.
#include <cstring>
#include <ostream>
#include <sstream>
#include <random>

#include "draw_session.h"
#include "random_cases.h"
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

// --- The fast forms against the plain loop --------------------------------------------------

// One call and the surfaces it runs on: slot 1 is the source, the draw target is the back buffer
// or slot 2. Paddings are the bytes added to each surface's pitch.
struct RotateCase {
  int source_width, source_height, source_padding;
  int target_width, target_height, target_padding;  // 0 x 0: the back buffer
  int dx1, dy1, dx2, dy2, angle, sx1, sy1, sx2, sy2, key;
};

std::ostream& operator<<(std::ostream& out, const RotateCase& c) {
  out << "slot 1 of " << c.source_width << " x " << c.source_height << " (pitch + " << c.source_padding << ") into ";
  if (c.target_width) out << "slot 2 of " << c.target_width << " x " << c.target_height << " (pitch + " << c.target_padding << ")";
  else out << "the back buffer";
  return out << ": blit_rotated(" << c.dx1 << ", " << c.dy1 << ", " << c.dx2 << ", " << c.dy2 << ", " << c.angle << ", 1, "
             << c.sx1 << ", " << c.sy1 << ", " << c.sx2 << ", " << c.sy2 << ", " << c.key << ")";
}

// Draws random calls from the whole range of the arguments, weighted towards the places where
// the fast forms change their way: right angles, short runs, vector widths, the frame's edges.
class RotateCaseMaker : public RandomCases {
 public:
  using RandomCases::RandomCases;
  RotateCase next() {
    RotateCase c{};
    c.source_width = side(), c.source_height = side();
    c.source_padding = chance(50) ? 0 : between(1, 40);
    if (chance(30)) {
      c.target_width = between(1, 330), c.target_height = between(1, 250);
      c.target_padding = chance(50) ? 0 : between(1, 40);
    }
    axis(320, c.dx1, c.dx2);
    axis(240, c.dy1, c.dy2);
    c.angle = chance(45) ? 90 * between(0, 3) : chance(95) ? between(0, 359) : one_of({-1, 360, 449, INT32_MIN, INT32_MAX});
    source_axis(c.source_width, c.sx1, c.sx2);
    source_axis(c.source_height, c.sy1, c.sy2);
    c.key = chance(35) ? -1 : chance(45) ? 0 : chance(70) ? between(0, 255) : one_of({256, 300, -2, INT32_MIN, INT32_MAX});
    return c;
  }

 private:
  int side() {
    if (chance(25)) return between(1, 20);
    if (chance(30)) return one_of({1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 200, 240, 250, 320, 400});
    return between(1, 420);
  }
  int far() { return one_of({INT32_MIN, INT32_MIN + 1, INT32_MIN / 2, -100000, -4097, 4097, 100000, INT32_MAX / 2, INT32_MAX - 1, INT32_MAX}); }
  // One axis of the destination: mostly about the frame, some short, some huge or reversed.
  void axis(int frame, int& a, int& b) {
    const int kind = between(0, 19);
    if (kind == 0) a = far(), b = far();
    else if (kind == 1) a = between(-400, frame + 80), b = far();
    else if (kind == 2) a = far(), b = between(-80, frame + 400);
    else if (kind <= 7) a = between(-40, frame + 20), b = a + between(-3, 24);
    else a = between(-300, frame + 60), b = a + between(-20, 480);
  }
  // One axis of the source: inside the slot, sometimes reversed or empty, now and then outside.
  void source_axis(int size, int& a, int& b) {
    if (chance(3)) {
      a = between(-3, size), b = size + between(1, 3);
      return;
    }
    if (chance(15)) {
      a = 0, b = size;
      return;
    }
    a = between(0, size), b = between(0, size);
    if (chance(80) && a > b) std::swap(a, b);
  }
};

// What the plain loop of the engine, every fast form and (where it is cheap) the reference give
// for one case. Returns the first disagreement, or an empty string.
std::string run_case(const RotateCase& c, int best) {
  platform::device_set_extra_pitch(c.source_padding);
  create_picture_slot(1, c.source_width, c.source_height);
  platform::Surface* source = slot_surface(1);
  if (!source) return "";  // no room in the display memory: nothing to compare
  DrawSession::paint_with_padding(source, slot_pattern);
  platform::Surface* target = display.back_buffer;
  if (c.target_width) {
    platform::device_set_extra_pitch(c.target_padding);
    create_picture_slot(2, c.target_width, c.target_height);
    if (!(target = slot_surface(2))) return "";
    DrawSession::paint_with_padding(target, back_pattern);
    set_draw_target(2);
  } else {
    reset_draw_target();
  }
  const SurfaceMemory before = DrawSession::memory(target);
  std::vector<uint8_t> plain;
  int plain_result = -1;
  for (int level = FAST_NONE; level <= best; ++level) {
    DrawSession::restore(target, before);
    draw.fast_paths = level;
    const int result = blit_rotated(c.dx1, c.dy1, c.dx2, c.dy2, c.angle, 1, c.sx1, c.sy1, c.sx2, c.sy2, c.key);
    std::vector<uint8_t> got = DrawSession::memory(target).bytes;
    if (level == FAST_NONE) {
      plain = std::move(got);
      plain_result = result;
    } else if (result != plain_result || got != plain) {
      return "fast paths " + std::to_string(level) + " differ from the plain loop: result " + std::to_string(result) +
             " for " + std::to_string(plain_result) + ", " + std::to_string(DrawSession::count_differences(got, plain)) +
             " bytes differ";
    }
  }
  // The reference walks the whole rectangle with 32-bit sums: only for modest, valid calls.
  const int64_t w = int64_t{c.dx2} - c.dx1, h = int64_t{c.dy2} - c.dy1;
  const auto modest = [](int v) { return v > -20000 && v < 20000; };
  if (plain_result == 1 && modest(c.dx1) && modest(c.dx2) && modest(c.dy1) && modest(c.dy2) && w * h <= 40000) {
    SurfaceMemory want = before, from = DrawSession::memory(source);
    reference::blit_rotated(view_of(want), view_of(from), core.sine_table, c.dx1, c.dy1, c.dx2, c.dy2, c.angle, c.sx1, c.sy1, c.sx2, c.sy2, c.key);
    if (want.bytes != plain)
      return "the plain loop differs from the reference in " + std::to_string(DrawSession::count_differences(want.bytes, plain)) +
             " bytes";
  }
  return "";
}

// The calls of a report: 90 and 270 degrees with fewer than 16 rows that sample the source. The
// second of each pair runs after the first, whose maps are still on the stack.
TEST(Rotate, RightAnglesWithFewRowsOfSamples) {
  const RotateCase cases[][2] = {
      {{100, 100, 0, 0, 0, 0, 0, 0, 100, 10, 90, 0, 0, 100, 100, -1}, {}},
      {{100, 100, 0, 0, 0, 0, 0, -6, 100, 34, 90, 0, 0, 10, 100, -1}, {100, 100, 0, 0, 0, 0, 0, 50, 100, 90, 90, 0, 0, 10, 100, -1}},
      {{100, 100, 0, 0, 0, 0, 0, 0, 100, 10, 270, 0, 0, 100, 100, 0}, {}},
      {{100, 100, 0, 0, 0, 0, 0, -6, 100, 34, 270, 0, 0, 10, 100, -1}, {100, 100, 0, 0, 0, 0, 0, 50, 100, 90, 270, 0, 0, 10, 100, -1}},
      {{100, 100, 0, 0, 0, 0, 40, 200, 140, 215, 90, 0, 0, 100, 100, -1}, {}},
  };
  DrawSession s;
  const int best = draw_fast_paths();
  for (const auto& calls : cases)
    for (const RotateCase& c : calls)
      if (c.source_width) {
        EXPECT_EQ(run_case(c, best), "") << c;
      }
}

TEST(Rotate, FastFormsGiveThePlainPixelsOnRandomCalls) {
  DrawSession s;
  const int best = draw_fast_paths();
  RotateCaseMaker maker(0x5eed0001);
  for (int n = 0; n < 4000; ++n) {
    const RotateCase c = maker.next();
    maker.running((std::ostringstream() << maker.where(n) << ": " << c).str());
    const std::string difference = run_case(c, best);
    ASSERT_EQ(difference, "") << maker.where(n) << ": " << c;
  }
  draw.fast_paths = -1;
}

}  // namespace
