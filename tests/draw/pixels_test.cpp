// The draw target, the lock bracket, the pixel primitives, the fill and the rectangle effects.
#include <functional>

#include "draw_session.h"

namespace {

TEST(PixelPrimitives, InsideTheFrameOnlyAndOnlyInsideABracket) {
  DrawSession s;
  EXPECT_EQ(put_pixel(5, 5, 1), 0);  // no bracket
  EXPECT_EQ(get_pixel(5, 5), -1);
  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(begin_draw(), 0);  // a second bracket is refused; the first stays open
  const auto before = s.back_pixels();
  struct Point {
    int x, y;
  };
  for (Point p : {Point{320, 0}, Point{0, 240}, Point{-1, 5}, Point{5, -1}, Point{INT32_MIN, 0}}) {
    EXPECT_EQ(put_pixel(p.x, p.y, 9), 0) << p.x << "," << p.y;
    EXPECT_EQ(get_pixel(p.x, p.y), -1);
    EXPECT_EQ(blend_pixel(p.x, p.y, 9), 0);
    EXPECT_EQ(shade_pixel(p.x, p.y, 1), 0);
  }
  EXPECT_EQ(s.changed(before), 0);
  EXPECT_EQ(put_pixel(319, 239, 0x1FE), 1);  // low 8 bits
  EXPECT_EQ(get_pixel(319, 239), 0xFE);
  EXPECT_EQ(blend_pixel(319, 239, 3), 1);
  EXPECT_EQ(get_pixel(319, 239), test_blend(0xFE, 3));  // target pixel first, colour second
  EXPECT_EQ(shade_pixel(319, 239, 0x1000002), 1);         // level by its low 24 bits
  EXPECT_EQ(get_pixel(319, 239), test_shade(2, test_blend(0xFE, 3)));
  // Indices past the tables are refused.
  EXPECT_EQ(blend_pixel(0, 0, 256), 0);
  EXPECT_EQ(blend_pixel(0, 0, -1), 0);
  EXPECT_EQ(shade_pixel(0, 0, 14), 0);
  EXPECT_EQ(get_pixel(0, 0), back_pattern(0, 0));
  // A self-locking operation inside the bracket fails at the lock.
  EXPECT_EQ(blend_rect(0, 0, 320, 240, 0), 0);
  end_draw();
  EXPECT_EQ(s.back(319, 239), test_shade(2, test_blend(0xFE, 3)));
  EXPECT_EQ(put_pixel(0, 0, 1), 0);
}

TEST(DrawTarget, SlotsOnlyAndTheirOwnSize) {
  DrawSession s;
  s.picture(3, 200, 50);
  EXPECT_EQ(set_draw_target(-1), 0);
  EXPECT_EQ(set_draw_target(8), 0);
  EXPECT_EQ(display.draw_target, -1);
  EXPECT_EQ(set_draw_target(3), 3);
  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(put_pixel(199, 49, 1), 1);
  EXPECT_EQ(put_pixel(200, 10, 1), 0);  // inside the frame, outside this surface
  end_draw();
  // Effects stop at the surface's edge.
  EXPECT_EQ(add_rect(0, 0, 320, 240, 1), 1);
  EXPECT_EQ(DrawSession::at(slot_surface(3), 199, 49), 2);
  set_draw_target(4);  // an empty slot
  EXPECT_EQ(begin_draw(), 0);
  EXPECT_EQ(blend_rect(0, 0, 10, 10, 0), 0);
  reset_draw_target();
  EXPECT_EQ(display.draw_target, -1);
}

TEST(FillRect, PassedOnUnclippedWithTheLowByte) {
  DrawSession s;
  EXPECT_EQ(fill_rect(260, 60, 305, 150, 0x1FF), 1);
  EXPECT_EQ(s.back(260, 60), 0xFF);
  EXPECT_EQ(s.back(304, 149), 0xFF);
  EXPECT_EQ(s.back(305, 149), back_pattern(305, 149));
  const auto before = s.back_pixels();
  EXPECT_EQ(fill_rect(-1, 0, 10, 10, 5), 1);  // the surface refuses it
  EXPECT_EQ(fill_rect(0, 0, 321, 10, 5), 1);
  EXPECT_EQ(s.changed(before), 0);
}

struct RectCase {
  const char* call;
  std::function<int()> run;
  int result;
};

// Each case starts from the back-buffer pattern; the fixture holds the top-left 16 x 12.
TEST(RectEffects, TableOfCases) {
  DrawSession s;
  const RectCase cases[] = {
      {"average_rect(2, 1, 9, 4, 255)", [] { return average_rect(2, 1, 9, 4, 255); }, 1},
      {"add_rect(9, 4, 2, 1, 10) reversed", [] { return add_rect(9, 4, 2, 1, 10); }, 1},
      {"add_rect(0, 0, 16, 12, -3)", [] { return add_rect(0, 0, 16, 12, -3); }, 1},
      {"logic_rect(1, 1, 8, 8, 0xF0, 0)", [] { return logic_rect(1, 1, 8, 8, 0xF0, 0); }, 1},
      {"logic_rect(1, 1, 8, 8, 0x10F, 1)", [] { return logic_rect(1, 1, 8, 8, 0x10F, 1); }, 1},
      {"logic_rect(1, 1, 8, 8, 0xFF, 7)", [] { return logic_rect(1, 1, 8, 8, 0xFF, 7); }, 1},
      {"blend_rect(-5, -5, 6, 6, 9)", [] { return blend_rect(-5, -5, 6, 6, 9); }, 1},
      {"shade_rect(3, 3, 13, 9, 5)", [] { return shade_rect(3, 3, 13, 9, 5); }, 1},
      {"smear_rect(0, 0, 8, 6, 0)", [] { return smear_rect(0, 0, 8, 6, 0); }, 1},
      {"smear_rect(8, 0, 16, 6, 1)", [] { return smear_rect(8, 0, 16, 6, 1); }, 1},
      {"smear_rect(0, 6, 8, 12, 5)", [] { return smear_rect(0, 6, 8, 12, 5); }, 1},
      {"mosaic_rect(0, 0, 10, 10, 4, 4)", [] { return mosaic_rect(0, 0, 10, 10, 4, 4); }, 1},
      {"mosaic_rect(1, 1, 16, 12, 0, 3)", [] { return mosaic_rect(1, 1, 16, 12, 0, 3); }, 1},
      {"checker_rect(0, 0, 16, 12, 3, 2, 1, 0x1AA)", [] { return checker_rect(0, 0, 16, 12, 3, 2, 1, 0x1AA); }, 1},
      {"checker_rect(0, 0, 16, 12, 4, 4, 0, 0)", [] { return checker_rect(0, 0, 16, 12, 4, 4, 0, 0); }, 1},
      // Refusals and empty rectangles.
      {"blend_rect(5, 5, 5, 100, 0) zero width", [] { return blend_rect(5, 5, 5, 100, 0); }, 0},
      {"add_rect(0, 7, 10, 7, 1) zero height", [] { return add_rect(0, 7, 10, 7, 1); }, 0},
      {"add_rect(-50, 0, -10, 10, 1) left of the frame", [] { return add_rect(-50, 0, -10, 10, 1); }, 1},
      {"add_rect(INT_MIN, INT_MIN, INT_MAX, -1, 1) above", [] { return add_rect(INT32_MIN, INT32_MIN, INT32_MAX, -1, 1); }, 1},
      {"smear_rect(3, 0, 4, 12, 0) one pixel wide", [] { return smear_rect(3, 0, 4, 12, 0); }, 1},
      {"blend_rect(0, 0, 16, 12, 256)", [] { return blend_rect(0, 0, 16, 12, 256); }, 0},
      {"shade_rect(0, 0, 16, 12, 14)", [] { return shade_rect(0, 0, 16, 12, 14); }, 0},
      {"mosaic_rect(0, 0, 16, 12, INT_MAX, 2) no whole block", [] { return mosaic_rect(0, 0, 16, 12, INT32_MAX, 2); }, 1},
  };
  FixtureFile fixture("rect_effects");
  for (const auto& c : cases) {
    s.reset_back();
    EXPECT_EQ(c.run(), c.result) << c.call;
    fixture.add(c.call, display.back_buffer, 0, 0, 16, 12);
  }
  EXPECT_TRUE(fixture.matches());
}

TEST(RectEffects, ArithmeticAtTheEdgesOfTheByte) {
  DrawSession s;
  fill_rect(0, 0, 4, 1, 250);
  fill_rect(4, 0, 8, 1, 0);
  EXPECT_EQ(add_rect(0, 0, 4, 1, 10), 1);
  EXPECT_EQ(s.back(0, 0), 4);
  EXPECT_EQ(average_rect(4, 0, 8, 1, 255), 1);
  EXPECT_EQ(s.back(4, 0), 127);
}

TEST(RectEffects, ReversedFullFrameIsTheFullFrame) {
  DrawSession s;
  EXPECT_EQ(blend_rect(320, 240, 0, 0, 0), 1);
  const auto reversed = s.back_pixels();
  s.reset_back();
  EXPECT_EQ(blend_rect(0, 0, 320, 240, 0), 1);
  EXPECT_EQ(s.back_pixels(), reversed);
  EXPECT_EQ(s.back(319, 239), test_blend(back_pattern(319, 239), 0));
}

TEST(RectEffects, SmearReadsEveryNeighbourBeforeItChanges) {
  struct Direction {
    int direction, dx, dy;
  };
  for (Direction d : {Direction{0, 1, 0}, Direction{1, 0, 1}, Direction{2, 1, 1}, Direction{-7, 1, 1}}) {
    DrawSession s;
    ASSERT_EQ(smear_rect(10, 20, 30, 35, d.direction), 1);
    for (int y = 20; y < 35; ++y)
      for (int x = 10; x < 30; ++x) {
        const bool visited = x < 29 && y < 34;
        const int want = visited ? test_blend(back_pattern(x + d.dx, y + d.dy), back_pattern(x, y)) : back_pattern(x, y);
        ASSERT_EQ(s.back(x, y), want) << "direction " << d.direction << " at " << x << "," << y;
      }
  }
}

TEST(RectEffects, MosaicLeavesTheStripsBeyondTheLastWholeBlock) {
  DrawSession s;
  ASSERT_EQ(mosaic_rect(0, 0, 10, 10, 4, 4), 1);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) {
      const bool in_block = x < 8 && y < 8;
      ASSERT_EQ(s.back(x, y), in_block ? back_pattern(x / 4 * 4, y / 4 * 4) : back_pattern(x, y)) << x << "," << y;
    }
}

}  // namespace
