// The search a budget at a time against the same search run whole, and its bound.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "stage_test_util.h"

using namespace stages;

namespace {

// A random stage in a 6 x 6 room of the area's corner, walls elsewhere: every code, small
// allowances and unlimited ones, the start anywhere in the room (on a hazard or in a wall too).
Stage random_stage(std::mt19937& rng) {
  static const int weights[10] = {30, 14, 4, 2, 2, 2, 2, 2, 2, 2};
  std::discrete_distribution<int> code(std::begin(weights), std::end(weights));
  Stage s = make_stage({});
  for (int y = 1; y <= 6; ++y)
    for (int x = 1; x <= 6; ++x) s.cell[y][x] = code(rng);
  s.start_x = 1 + int(rng() % 6);
  s.start_y = 1 + int(rng() % 6);
  for (int& t : s.turns) t = rng() % 3 ? int(rng() % 3) : kUnlimited + int(rng() % 2);
  s.outside = rng() % 4 ? kWall : kEmpty;  // an open border now and then: the piece falls out
  return s;
}

TEST(StageSearch, ABudgetAtATimeFindsWhatTheWholeSearchFinds) {
  std::mt19937 rng(17);
  auto search = std::make_unique<StageSearch>(1 << 18);  // one set of tables for every stage
  int cleared = 0, blocked = 0;
  for (int round = 0; round < 200; ++round) {
    const Stage s = random_stage(rng);
    const Solution whole = solve_stage(s);
    search->begin(s);
    const int64_t budget = 1 + int64_t(rng() % 5);
    int passes = 0;
    while (search->status() == SearchStatus::running) {
      search->run(budget);
      ++passes;
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(search->status() == SearchStatus::cleared, whole.solvable);
    EXPECT_EQ(search->least(), whole.actions);
    EXPECT_EQ(search->moves(), whole.moves);
    EXPECT_EQ(search->states(), whole.states);
    EXPECT_LE(passes, whole.states / budget + 2);  // never more than the budget per pass
    if (whole.solvable) {
      EXPECT_EQ(replay(s, whole.moves).last, Outcome::clear);
      ++cleared;
    } else {
      ++blocked;
    }
  }
  // Both answers came up often enough to mean something.
  EXPECT_GT(cleared, 20);
  EXPECT_GT(blocked, 20);
}

TEST(StageSearch, MoreStatesThanTheTablesHoldIsSaidSo) {
  // Stepping along an open room with free turns: a few hundred resting states.
  Stage s = make_stage({"@.....", "......", "......", "......", ".....*"}, 10, 10, 10);
  const Solution whole = solve_stage(s);
  ASSERT_TRUE(whole.solvable);
  StageSearch small(whole.states - 1);
  small.begin(s);
  EXPECT_EQ(small.run(INT64_MAX), SearchStatus::too_many_states);
  EXPECT_EQ(small.least(), -1);
  StageSearch enough(int32_t(whole.states));
  enough.begin(s);
  EXPECT_EQ(enough.run(INT64_MAX), SearchStatus::cleared);
  EXPECT_EQ(enough.least(), whole.actions);
  // More items and switches than a state holds are refused before any search.
  for (int y = 6; y < 13; ++y)
    for (int x = 1; x < 7; ++x) s.cell[y][x] = kSwitch;
  s.cell[14][1] = kDir5;
  enough.begin(s);
  EXPECT_EQ(enough.status(), SearchStatus::too_many_collectibles);
  EXPECT_FALSE(solve_stage(s).searched);
}

}  // namespace
