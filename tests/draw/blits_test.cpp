// Effect blits (clipping, refusals, the per-pixel rules), the scaled blit and the particles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>

#include "draw_session.h"
#include "random_cases.h"
#include "reference.h"

namespace {

struct BlitCase {
  const char* call;
  std::function<int()> run;
  int result;
};

// Slot 2 holds a 64 x 48 picture; the fixture holds the top-left 24 x 16 of the back buffer.
TEST(EffectBlits, TableOfCases) {
  DrawSession s;
  s.picture(2, 64, 48);
  const BlitCase cases[] = {
      {"blit_average(2, 1, 2, 0, 0, 16, 12, 0)", [] { return blit_average(2, 1, 2, 0, 0, 16, 12, 0); }, 1},
      {"blit_average(-10, 0, 2, 4, 2, 36, 14, -1)", [] { return blit_average(-10, 0, 2, 4, 2, 36, 14, -1); }, 1},
      {"blit_add(0, 0, 2, 3, 3, 19, 15, 0, 200)", [] { return blit_add(0, 0, 2, 3, 3, 19, 15, 0, 200); }, 1},
      {"blit_add(4, -5, 2, 0, 0, 20, 20, 300, -1) key never matches",
       [] { return blit_add(4, -5, 2, 0, 0, 20, 20, 300, -1); }, 1},
      {"blit_mosaic(0, 0, 2, 0, 0, 10, 10, -1, 4, 4)", [] { return blit_mosaic(0, 0, 2, 0, 0, 10, 10, -1, 4, 4); }, 1},
      {"blit_mosaic(1, 1, 2, 0, 0, 21, 14, 0, 3, 2) keyed corners", [] { return blit_mosaic(1, 1, 2, 0, 0, 21, 14, 0, 3, 2); }, 1},
      {"blit_mosaic(-3, -2, 2, 0, 0, 24, 16, -1, 0, -5) blocks of 1", [] { return blit_mosaic(-3, -2, 2, 0, 0, 24, 16, -1, 0, -5); }, 1},
      {"blit_logic(0, 0, 2, 0, 0, 8, 16, 0)", [] { return blit_logic(0, 0, 2, 0, 0, 8, 16, 0); }, 1},
      {"blit_logic(8, 0, 2, 0, 0, 8, 16, 1)", [] { return blit_logic(8, 0, 2, 0, 0, 8, 16, 1); }, 1},
      {"blit_logic(16, 0, 2, 0, 0, 8, 16, 9)", [] { return blit_logic(16, 0, 2, 0, 0, 8, 16, 9); }, 1},
      {"blit_checker(0, 0, 2, 0, 0, 24, 16, 4, 3, 1)", [] { return blit_checker(0, 0, 2, 0, 0, 24, 16, 4, 3, 1); }, 1},
      {"blit_checker(-2, 0, 2, 0, 0, 24, 16, 4, 3, 0)", [] { return blit_checker(-2, 0, 2, 0, 0, 24, 16, 4, 3, 0); }, 1},
      {"blit_blend(0, 0, 2, 5, 5, 25, 21, 0)", [] { return blit_blend(0, 0, 2, 5, 5, 25, 21, 0); }, 1},
      {"blit_shade(0, 0, 2, 5, 5, 25, 21, 0x1000004, 0)", [] { return blit_shade(0, 0, 2, 5, 5, 25, 21, 0x1000004, 0); }, 1},
      // Refusals: nothing changes.
      {"blit_average(330, 0, 2, 0, 0, 32, 10, -1) clipped below nothing", [] { return blit_average(330, 0, 2, 0, 0, 32, 10, -1); }, 0},
      {"blit_average(320, 0, 2, 0, 0, 32, 10, -1) clipped to nothing", [] { return blit_average(320, 0, 2, 0, 0, 32, 10, -1); }, 1},
      {"blit_average(0, -20, 2, 0, 0, 32, 10, -1) above the frame", [] { return blit_average(0, -20, 2, 0, 0, 32, 10, -1); }, 0},
      {"blit_add(0, 0, 2, 10, 0, 0, 10, -1, 1) reversed", [] { return blit_add(0, 0, 2, 10, 0, 0, 10, -1, 1); }, 0},
      {"blit_add(0, 0, 2, 60, 0, 70, 10, -1, 1) outside the slot", [] { return blit_add(0, 0, 2, 60, 0, 70, 10, -1, 1); }, 0},
      {"blit_add(0, 0, 2, -1, 0, 5, 10, -1, 1) outside the slot", [] { return blit_add(0, 0, 2, -1, 0, 5, 10, -1, 1); }, 0},
      {"blit_add(0, 0, 5, 0, 0, 5, 10, -1, 1) empty slot", [] { return blit_add(0, 0, 5, 0, 0, 5, 10, -1, 1); }, 0},
      {"blit_add(0, 0, 9, 0, 0, 5, 10, -1, 1) no such slot", [] { return blit_add(0, 0, 9, 0, 0, 5, 10, -1, 1); }, 0},
      {"blit_shade(0, 0, 2, 0, 0, 5, 10, 14, -1) no such table", [] { return blit_shade(0, 0, 2, 0, 0, 5, 10, 14, -1); }, 0},
      {"blit_add(INT_MAX, INT_MIN, 2, 0, 0, 5, 10, -1, 1)", [] { return blit_add(INT32_MAX, INT32_MIN, 2, 0, 0, 5, 10, -1, 1); }, 0},
  };
  FixtureFile fixture("effect_blits");
  for (const auto& c : cases) {
    s.reset_back();
    EXPECT_EQ(c.run(), c.result) << c.call;
    fixture.add(c.call, display.back_buffer, 0, 0, 24, 16);
  }
  EXPECT_TRUE(fixture.matches());
}

TEST(EffectBlits, LeftClipDrawsTheRightPartOfTheSource) {
  DrawSession s;
  s.picture(2, 64, 48);
  ASSERT_EQ(blit_average(-10, 0, 2, 4, 2, 36, 14, -1), 1);
  for (int x = 0; x < 23; ++x) {
    const int want = x < 22 ? (back_pattern(x, 5) + slot_pattern(4 + 10 + x, 2 + 5)) >> 1 : back_pattern(x, 5);
    EXPECT_EQ(s.back(x, 5), want) << x;
  }
}

TEST(EffectBlits, PerPixelRules) {
  DrawSession s;
  s.picture(2, 8, 1, [](int x, int) { return static_cast<uint8_t>(x == 3 ? 0 : 100); });
  fill_rect(0, 0, 8, 1, 7);
  ASSERT_EQ(blit_add(0, 0, 2, 0, 0, 8, 1, 0, 200), 1);
  EXPECT_EQ(s.back(0, 0), 44);
  EXPECT_EQ(s.back(3, 0), 7);  // keyed out
  fill_rect(0, 0, 8, 1, 7);
  ASSERT_EQ(blit_blend(0, 0, 2, 0, 0, 8, 1, -1), 1);
  EXPECT_EQ(s.back(0, 0), test_blend(7, 100));  // destination first, source second
  EXPECT_EQ(s.back(3, 0), test_blend(7, 0));
}

TEST(EffectBlits, SourceSlotAsTargetIsRefused) {
  DrawSession s;
  s.picture(2, 64, 48);
  s.picture(3, 64, 48);
  set_draw_target(2);
  const auto before = DrawSession::pixels(slot_surface(2));
  EXPECT_EQ(blit_average(0, 0, 2, 0, 0, 10, 10, -1), 0);
  EXPECT_EQ(blit_checker(0, 0, 2, 0, 0, 10, 10, 2, 2, 1), 0);
  EXPECT_EQ(DrawSession::pixels(slot_surface(2)), before);
  EXPECT_EQ(blit_logic(0, 0, 3, 0, 0, 10, 10, 2), 1);  // another slot is fine
  EXPECT_NE(DrawSession::pixels(slot_surface(2)), before);
  EXPECT_FALSE(platform::surface_is_locked(slot_surface(2)) || platform::surface_is_locked(slot_surface(3)));
}

// --- Scaled blit ---

int stretch(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh, int key) {
  if (!begin_draw()) return -1;
  const int r = blit_stretch(dx, dy, slot, sx1, sy1, sx2, sy2, dw, dh, key);
  end_draw();
  return r;
}

// One scaled blit and its surfaces: slot 2 the source, the draw target the back buffer or
// slot 3 (0 x 0: the back buffer). Paddings are the bytes added to each pitch.
struct StretchCase {
  int source_width, source_height, source_padding, target_width, target_height, target_padding;
  int dx, dy, sx1, sy1, sx2, sy2, dw, dh, key;
};

std::ostream& operator<<(std::ostream& out, const StretchCase& c) {
  out << "slot 2 of " << c.source_width << " x " << c.source_height << " (pitch + " << c.source_padding << ") into ";
  if (c.target_width) out << "slot 3 of " << c.target_width << " x " << c.target_height << " (pitch + " << c.target_padding << ")";
  else out << "the back buffer";
  return out << ": blit_stretch(" << c.dx << ", " << c.dy << ", 2, " << c.sx1 << ", " << c.sy1 << ", " << c.sx2 << ", "
             << c.sy2 << ", " << c.dw << ", " << c.dh << ", " << c.key << ")";
}

class StretchCaseMaker : public RandomCases {
 public:
  using RandomCases::RandomCases;
  StretchCase next() {
    StretchCase c{};
    c.source_width = side(4096), c.source_height = side(300);
    if (static_cast<int64_t>(c.source_width) * c.source_height > 400000) c.source_height = between(1, 4);
    c.source_padding = chance(50) ? 0 : between(1, 40);
    if (chance(25)) {
      c.target_width = between(1, 330), c.target_height = between(1, 250);
      c.target_padding = chance(50) ? 0 : between(1, 40);
    }
    source_axis(c.source_width, c.sx1, c.sx2);
    source_axis(c.source_height, c.sy1, c.sy2);
    destination_axis(320, c.dx, c.dw);
    destination_axis(240, c.dy, c.dh);
    c.key = chance(35) ? -1 : chance(45) ? 0 : chance(80) ? between(0, 255) : one_of({256, -2, INT32_MIN});
    return c;
  }

 private:
  int side(int most) { return chance(30) ? between(1, 20) : chance(10) ? most : between(1, std::min(most, 400)); }
  // Inside the slot and in order mostly; sometimes reversed or reaching out of it.
  void source_axis(int size, int& a, int& b) {
    a = between(0, size), b = between(0, size);
    if (chance(92) && a > b) std::swap(a, b);
    if (chance(4)) b = size + between(1, 3);
    if (chance(2)) a = -between(1, 3);
  }
  // Mostly inside the frame; sometimes over its edge or empty.
  void destination_axis(int frame, int& at, int& size) {
    at = chance(95) ? between(0, frame) : between(-3, frame + 3);
    size = chance(5) ? between(-2, 0) : between(1, std::max(1, frame - at + (chance(10) ? 3 : 0)));
  }
};

TEST(Stretch, SameAsTheFloatAccumulationOnRandomCalls) {
  DrawSession s;
  StretchCaseMaker maker(0x5eed0004);
  for (int n = 0; n < 2000; ++n) {
    const StretchCase c = maker.next();
    maker.running((std::ostringstream() << maker.where(n) << ": " << c).str());
    platform::device_set_extra_pitch(c.source_padding);
    create_picture_slot(2, c.source_width, c.source_height);
    ASSERT_NE(slot_surface(2), nullptr) << c;
    DrawSession::paint_with_padding(slot_surface(2), slot_pattern);
    platform::Surface* target = display.back_buffer;
    if (c.target_width) {
      platform::device_set_extra_pitch(c.target_padding);
      create_picture_slot(3, c.target_width, c.target_height);
      DrawSession::paint_with_padding(target = slot_surface(3), back_pattern);
      set_draw_target(3);
    } else {
      reset_draw_target();
    }
    SurfaceMemory want = DrawSession::memory(target), source = DrawSession::memory(slot_surface(2));
    const SurfaceMemory before = want;
    // Refused: a source rectangle outside the slot, or a sample that the rounding carries past it.
    const bool inside = c.sx1 >= 0 && c.sy1 >= 0 && c.sx2 <= c.source_width && c.sy2 <= c.source_height;
    int want_result = inside ? reference::blit_stretch(view_of(want), view_of(source), c.dx, c.dy, c.sx1, c.sy1, c.sx2,
                                                       c.sy2, c.dw, c.dh, c.key)
                             : 0;
    if (want_result != 1) want_result = 0, want = before;
    ASSERT_EQ(begin_draw(), 1);
    const int result = blit_stretch(c.dx, c.dy, 2, c.sx1, c.sy1, c.sx2, c.sy2, c.dw, c.dh, c.key);
    end_draw();
    ASSERT_EQ(result, want_result) << maker.where(n) << ": " << c;
    const SurfaceMemory got = DrawSession::memory(target);
    ASSERT_TRUE(got.bytes == want.bytes) << maker.where(n) << ": " << c << ": "
                                         << DrawSession::count_differences(got.bytes, want.bytes) << " bytes differ";
  }
  reset_draw_target();
}

TEST(Stretch, EverySourceColumnTwice) {
  DrawSession s;
  s.picture(2, 64, 48);
  ASSERT_EQ(stretch(0, 0, 2, 0, 0, 10, 10, 20, 20, -1), 1);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(s.back(x, 0), slot_pattern(x / 2, 0));
}

TEST(Stretch, Refusals) {
  DrawSession s;
  s.picture(2, 64, 48);
  const auto before = s.back_pixels();
  EXPECT_EQ(stretch(1, 0, 2, 0, 0, 10, 10, 320, 10, -1), 0);  // dx + dw = 321
  EXPECT_EQ(stretch(0, 1, 2, 0, 0, 10, 10, 10, 240, -1), 0);
  EXPECT_EQ(stretch(-1, 0, 2, 0, 0, 10, 10, 10, 10, -1), 0);
  EXPECT_EQ(stretch(0, 0, 2, 10, 0, 0, 10, 10, 10, -1), 0);   // reversed
  EXPECT_EQ(stretch(0, 0, 2, 0, 0, 65, 10, 10, 10, -1), 0);   // outside the slot
  EXPECT_EQ(stretch(0, 0, 2, 0, 0, 10, 10, 0, 10, -1), 1);    // nothing to draw
  EXPECT_EQ(blit_stretch(0, 0, 2, 0, 0, 10, 10, 10, 10, -1), 0);  // outside a bracket
  set_draw_target(2);
  EXPECT_EQ(stretch(0, 0, 2, 0, 0, 10, 10, 10, 10, -1), 0);  // the source is the locked target
  reset_draw_target();
  EXPECT_EQ(s.changed(before), 0);
  // Single-precision drift carries the last sample of this row past column 4000: it would
  // read outside the surface, so the call is refused.
  s.picture(3, 4001, 2);
  float u = 4000.0f;
  const float step = 1.0f / 320.0f;
  for (int x = 1; x < 320; ++x) u += step;
  ASSERT_GE(static_cast<int>(u), 4001);
  EXPECT_EQ(stretch(0, 0, 3, 4000, 0, 4001, 1, 320, 1, -1), 0);
  EXPECT_EQ(s.changed(before), 0);
}

// --- Particles ---

TEST(Particles, BurstCountsAndVelocities) {
  DrawSession s;
  s.picture(7, 320, 240);
  particle_burst(7, -1, 1.0, 0, 0, 0);
  EXPECT_EQ(draw.particle_count, 318 * 238);
  int inner_non_zero = 0;
  for (int x = 1; x < 319; ++x)
    for (int y = 1; y < 239; ++y) inner_non_zero += slot_pattern(x, y) != 0;
  particle_burst(7, 0, 1.0, 6, 3, 1);
  EXPECT_EQ(draw.particle_count, inner_non_zero);
  bool all_in_range = true;
  for (int n = 0; n < draw.particle_count; ++n) {
    const Particle& p = draw.particles[n];
    all_in_range &= p.active == 1 && p.vx >= -3 && p.vx <= 3 && p.vy >= -2 && p.vy <= 1 && p.vx == std::floor(p.vx);
  }
  EXPECT_TRUE(all_in_range);
  // Column-major order: the first record is pixel (1, 1) or the first unkeyed one below it.
  EXPECT_EQ(draw.particles[0].x, 1);
  EXPECT_EQ(draw.particles[draw.particle_count].active, 0);
  // A picture smaller than the frame gives nothing; a huge spread does not overflow.
  s.picture(2, 64, 48);
  particle_burst(2, -1, 1.0, 0, 0, 0);
  EXPECT_EQ(draw.particle_count, 0);
  particle_burst(7, -1, 0.5, INT32_MAX, INT32_MIN, 0);
  EXPECT_EQ(draw.particle_count, 318 * 238);
}

TEST(Particles, StillParticlesRedrawThePictureLessItsBorder) {
  DrawSession s;
  s.picture(7, 320, 240);
  particle_burst(7, -1, 2.0, 0, 0, 0);
  fill_rect(0, 0, 320, 240, 0);
  core.frame_time = 0.1;
  for (int frame = 0; frame < 2; ++frame) {
    particle_step();
    const auto px = s.back_pixels();
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool border = x == 0 || x == 319 || y == 0 || y == 239;
        wrong += px[y * 320 + x] != (border ? 0 : slot_pattern(x, y));
      }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
}

TEST(Particles, StepMovesByTheFrameTimeAndTruncatesTowardZero) {
  DrawSession s;
  s.picture(7, 320, 240);
  particle_burst(7, -1, 0, 0, 0, 0);
  draw.particle_count = 4;
  draw.particles[0] = {1, 9, -0.5, 0, 0, 5};
  draw.particles[1] = {1, 9, -1.0, 0, 0, 6};
  draw.particles[2] = {1, 9, 10.0, 20.0, -10.0, 30.0};
  draw.particles[3] = {0, 9, 12.0, 0, 0, 12.0};  // inactive
  core.frame_time = 0.1;
  particle_step();
  EXPECT_EQ(s.back(0, 5), 9);
  EXPECT_EQ(s.back(0, 6), back_pattern(0, 6));
  EXPECT_EQ(draw.particles[2].x, 12.0);
  EXPECT_EQ(draw.particles[2].y, 29.0);
  EXPECT_EQ(s.back(12, 29), 9);
  EXPECT_EQ(s.back(12, 12), back_pattern(12, 12));
  // Inside a caller's bracket nothing is plotted, but the particles still move.
  ASSERT_EQ(begin_draw(), 1);
  particle_step();
  EXPECT_EQ(draw.particles[2].x, 14.0);
  EXPECT_EQ(put_pixel(0, 0, 1), 1);  // the caller's bracket is still open
  end_draw();
}

}  // namespace
