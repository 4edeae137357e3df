// Lines (pixel counts, directions, clipping) and the ellipse outline.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "draw_session.h"
#include "random_cases.h"
#include "reference.h"

namespace {

using Points = std::set<std::pair<int, int>>;

Points drawn(const DrawSession& s) {
  Points out;
  const auto px = s.back_pixels();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (px[y * 320 + x] == 1) out.insert({x, y});
  return out;
}

// A line in colour 1 on a frame of 0; the points it set.
Points line(DrawSession& s, int x1, int y1, int x2, int y2, int clip, int* result = nullptr) {
  fill_rect(0, 0, 320, 240, 0);
  begin_draw();
  const int r = draw_line(x1, y1, x2, y2, 1, clip);
  end_draw();
  if (result) *result = r;
  return drawn(s);
}

TEST(Lines, CountsAndDirections) {
  DrawSession s;
  int r;
  Points p = line(s, 0, 0, 10, 0, 1);
  EXPECT_EQ(p.size(), 11u);
  EXPECT_TRUE(p.count({0, 0}) && p.count({10, 0}));
  p = line(s, 0, 0, 0, 10, 1);  // y-major leaves out the end row
  EXPECT_EQ(p.size(), 10u);
  EXPECT_TRUE(p.count({0, 9}) && !p.count({0, 10}));
  p = line(s, 10, 10, 0, 20, 1);  // adx = ady is y-major: from (10, 10) stepping x down
  EXPECT_EQ(p, (Points{{10, 10}, {9, 11}, {8, 12}, {7, 13}, {6, 14}, {5, 15}, {4, 16}, {3, 17}, {2, 18}, {1, 19}}));
  EXPECT_EQ(line(s, 5, 5, 5, 5, 1).size(), 1u);
  p = line(s, -5, 0, 5, 0, 0, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(p.empty());
  p = line(s, -5, 0, 5, 0, 1, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(p.size(), 6u);
  line(s, 0, 0, 320, 0, 0, &r);
  EXPECT_EQ(r, 0);
  // The walk from the far left makes its one y step exactly at x = 0.
  p = line(s, INT32_MIN, 0, INT32_MAX, 1, 1, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(p.size(), 320u);
  EXPECT_TRUE(p.count({0, 1}) && p.count({319, 1}));
}

// Lines between random end points, near the frame and far from it, into the back buffer and
// into smaller slots, with and without clipping: the points are those of the whole walk of the
// reference that lie inside the target's frame.
TEST(Lines, SameAsTheWholeWalkOnRandomLines) {
  DrawSession s;
  RandomCases random(0x5eed0003);
  auto coordinate = [&](int frame) {
    if (random.chance(60)) return random.between(-40, frame + 40);
    if (random.chance(75)) return random.between(-3000, frame + 3000);
    return random.between(-60000, 60000);
  };
  for (int n = 0; n < 1200; ++n) {
    platform::Surface* target = display.back_buffer;
    int width = 320, height = 240;
    if (random.chance(25)) {
      width = random.between(1, 330), height = random.between(1, 250);
      create_picture_slot(2, width, height);
      set_draw_target(2);
      target = slot_surface(2);
    } else {
      reset_draw_target();
    }
    const int x1 = coordinate(320), y1 = coordinate(240), x2 = coordinate(320), y2 = coordinate(240);
    const int clip = random.chance(85) ? 1 : 0;
    const std::string call = random.where(n) + ": draw_line(" + std::to_string(x1) + ", " + std::to_string(y1) + ", " +
                             std::to_string(x2) + ", " + std::to_string(y2) + ", 1, " + std::to_string(clip) + ") into " +
                             std::to_string(width) + " x " + std::to_string(height);
    random.running(call);
    const auto in_frame = [](int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 240; };
    const int fw = std::min(width, 320), fh = std::min(height, 240);
    platform::surface_fill(target, nullptr, 0);
    SurfaceMemory want = DrawSession::memory(target);
    int want_result = 1;
    if (!clip && !(in_frame(x1, y1) && in_frame(x2, y2))) want_result = 0;
    else
      reference::line_points(x1, y1, x2, y2, [&](int x, int y) {
        if (x >= 0 && x < fw && y >= 0 && y < fh) want.bytes[y * want.pitch + x] = 1;
      });
    ASSERT_EQ(begin_draw(), 1);
    const int result = draw_line(x1, y1, x2, y2, 1, clip);
    end_draw();
    ASSERT_EQ(result, want_result) << call;
    const SurfaceMemory got = DrawSession::memory(target);
    ASSERT_TRUE(got.bytes == want.bytes) << call << ": " << DrawSession::count_differences(got.bytes, want.bytes)
                                         << " bytes differ";
  }
  reset_draw_target();
}

TEST(Lines, BlendAndShadeChangeThePixelsUnderTheLine) {
  DrawSession s;
  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(draw_line_blend(0, 3, 9, 3, 0, 1), 1);
  EXPECT_EQ(draw_line_shade(0, 4, 9, 4, 0, 0), 1);
  EXPECT_EQ(draw_line_blend(0, 5, 9, 5, 300, 1), 0);
  EXPECT_EQ(draw_line_shade(0, 5, 9, 5, 20, 1), 0);
  end_draw();
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(s.back(x, 3), test_blend(back_pattern(x, 3), 0));
    EXPECT_EQ(s.back(x, 4), test_shade(0, back_pattern(x, 4)));
    EXPECT_EQ(s.back(x, 5), back_pattern(x, 5));
  }
  EXPECT_EQ(draw_line(0, 0, 5, 5, 1, 1), 0);  // outside a bracket
}

TEST(Ellipse, RadiiAtTheFrameEdge) {
  DrawSession s;
  fill_rect(0, 0, 320, 240, 0);
  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(draw_ellipse(0, 0, 320, 240, 1, 0), 1);
  end_draw();
  const Points p = drawn(s);
  int min_x = 999, max_x = -1, min_y = 999, max_y = -1;
  for (auto [x, y] : p) min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  // Radii 159 and 119 about (160, 120).
  EXPECT_EQ(min_x, 1);
  EXPECT_EQ(max_x, 319);
  EXPECT_EQ(min_y, 1);
  EXPECT_EQ(max_y, 239);
  EXPECT_TRUE(p.count({319, 120}) && p.count({1, 120}) && p.count({160, 1}) && p.count({160, 239}));

  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(draw_ellipse(10, 10, 11, 40, 1, 1), 0);  // rx = 0
  EXPECT_EQ(draw_ellipse(10, 10, 40, 11, 1, 1), 0);  // ry = 0
  EXPECT_EQ(draw_ellipse(-1, 0, 40, 40, 1, 0), 0);   // a corner outside
  EXPECT_EQ(draw_ellipse(0, 0, 40, 241, 1, 0), 0);
  EXPECT_EQ(draw_ellipse(-4000000, 0, 4000000, 200, 1, 1), 0);  // radius past the limit
  end_draw();
}

TEST(Ellipse, Outlines) {
  DrawSession s;
  struct Case {
    const char* call;
    int x1, y1, x2, y2, clip;
  };
  const Case cases[] = {{"draw_ellipse(2, 2, 22, 14, 1, 0) wide", 2, 2, 22, 14, 0},
                        {"draw_ellipse(4, 1, 14, 15, 1, 0) tall", 4, 1, 14, 15, 0},
                        {"draw_ellipse(20, 14, 3, 3, 1, 0) reversed", 20, 14, 3, 3, 0},
                        {"draw_ellipse(-10, -6, 14, 10, 1, 1) clipped", -10, -6, 14, 10, 1},
                        {"draw_ellipse(4, 4, 8, 8, 1, 0) small", 4, 4, 8, 8, 0}};
  FixtureFile fixture("ellipses");
  for (const auto& c : cases) {
    fill_rect(0, 0, 320, 240, 0);
    ASSERT_EQ(begin_draw(), 1);
    EXPECT_EQ(draw_ellipse(c.x1, c.y1, c.x2, c.y2, 1, c.clip), 1) << c.call;
    end_draw();
    fixture.add(c.call, display.back_buffer, 0, 0, 24, 16);
  }
  EXPECT_TRUE(fixture.matches());
}

}  // namespace
