#include <gtest/gtest.h>

#include <algorithm>

#include "stage_test_util.h"

using namespace stages;

namespace {

TEST(StageRules, PieceRestsAtStartUntilTheFirstAction) {
  // Hovering over the item, walls on both sides: without a fall the item is out of reach.
  Stage s = make_stage({"#@#", "#.#", "#*#"});
  EXPECT_EQ(replay(s, "").last, Outcome::rest);
  EXPECT_FALSE(solve_stage(s).solvable);
  // A half turn and back: the fall only starts when an action ends.
  s.turns[1] = 2;
  Solution sol = solve_stage(s);
  ASSERT_TRUE(sol.solvable);
  EXPECT_EQ(sol.moves, "XX");
}

TEST(StageRules, LastItemTakenInMidFallClearsBeforeTheHazardBelow) {
  Stage s = make_stage({"@.", "#*", "#.", "#x"});
  Replay r = replay(s, "R");
  EXPECT_EQ(r.last, Outcome::clear);
  EXPECT_EQ(r.state.y, 2);  // the item's cell, one above the hazard
  // With a second item elsewhere the same fall ends in the hazard.
  s.cell[1][5] = kItem;
  EXPECT_EQ(replay(s, "R").last, Outcome::miss);
}

TEST(StageRules, StageWithoutItemsClearsAtTheFirstCellEntered) {
  Stage s = make_stage({"@.", "##"}, 1);
  EXPECT_EQ(replay(s, "").last, Outcome::rest);
  EXPECT_EQ(replay(s, "C").last, Outcome::clear);  // falls right into the next cell
  s.cell[1][2] = kWall;                             // now the turn moves nothing
  EXPECT_EQ(replay(s, "C").last, Outcome::rest);
  EXPECT_FALSE(solve_stage(s).solvable);
}

TEST(StageRules, DirectionalHazardRefusesOrKills) {
  // Blocked direction codes per hazard code; a refused move leaves the piece in place.
  const unsigned blocks[4] = {0x3, 0x9, 0xC, 0x6};
  // The right key's step has direction code 1, 2, 3, 0 in orientation 0, 1, 2, 3.
  const int dir_of_orientation[4] = {1, 2, 3, 0};
  const int step[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  for (int code = kDir5; code <= kDir8; ++code)
    for (int o = 0; o < 4; ++o) {
      Stage s = make_stage({"###", "#@#", "###", "*"});
      s.cell[2 + step[o][1]][2 + step[o][0]] = code;
      Rules rules(s);
      PlayState st = rules.start();
      st.orientation = o;
      int dir = dir_of_orientation[o];
      Outcome want = (blocks[code - kDir5] >> dir & 1) ? Outcome::refused : Outcome::miss;
      EXPECT_EQ(rules.apply(st, 'R'), want) << "code " << code << " direction " << dir;
    }
}

TEST(StageRules, TurningItemsAndSwitchesTurnTheHazards) {
  Stage s = make_stage({"@++ssss*", "########", "5......."});
  Rules rules(s);
  PlayState st = rules.start();
  const int hx = 1, hy = 3;
  const int after[6] = {7, 5, 6, 7, 8, 5};  // half, half, then four quarters
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(rules.apply(st, 'R'), Outcome::rest);
    EXPECT_EQ(rules.code_at(st, hx, hy), after[i]) << "after step " << i + 1;
  }
}

TEST(StageRules, SwitchEnteredMidFallTurnsTheHazardBeforeTheLanding) {
  // Code 8 kills a piece falling onto it; the switch on the way turns it into 5, a floor.
  Stage s = make_stage({"@.", "#s", "#.", "#8", "#*"});
  Replay r = replay(s, "R");
  EXPECT_EQ(r.last, Outcome::rest);
  EXPECT_EQ(r.state.y, 3);
  s.cell[2][2] = kEmpty;  // no switch: the same fall is a miss
  EXPECT_EQ(replay(s, "R").last, Outcome::miss);
}

TEST(StageRules, TurnAllowances) {
  Stage s = make_stage({"@#*"});
  struct Case { int allowance; const char* keys; int left; };
  for (Case c : {Case{10, "CCCCC", 10}, Case{9, "CCCC", 5}, Case{1, "CCC", 0}, Case{0, "C", 0}}) {
    s.turns[0] = c.allowance;
    Replay r = replay(s, c.keys);
    EXPECT_EQ(r.state.turns[0], c.left) << "allowance " << c.allowance;
    int turned = std::min(int(std::string(c.keys).size()), c.allowance);
    EXPECT_EQ(r.state.orientation, turned % 4) << "allowance " << c.allowance;
  }
  // Each kind draws on its own allowance only.
  s.turns[0] = 0;
  s.turns[1] = 1;
  s.turns[2] = 0;
  Replay r = replay(s, "CZX");
  EXPECT_EQ(r.state.orientation, 2);
  EXPECT_EQ(r.state.turns[1], 0);
}

TEST(StageRules, SolverFindsTheLeastActions) {
  // Two shelves: stepping right first drops past the upper item for good.
  Stage s = make_stage({"*.@..", "###.#", "#...*"});
  Solution sol = solve_stage(s);
  ASSERT_TRUE(sol.solvable);
  EXPECT_EQ(sol.moves, "LLRRR" "R");
  EXPECT_EQ(replay(s, sol.moves).last, Outcome::clear);
  EXPECT_EQ(solution_actions(s), sol.moves);
}

}  // namespace

namespace {

TEST(StageRules, LeavingTheAreaFallsOnToTheGridsEdgeUnlessWallsSurroundIt) {
  // A shaft from the start through the floor of the area; the item stays out of reach.
  Stage s = make_stage({"@.#*"});
  for (int y = 2; y < kSide; ++y) s.cell[y][2] = kEmpty;
  Replay r = replay(s, "R");
  EXPECT_EQ(r.last, Outcome::rest);
  EXPECT_EQ(r.state.y, kSide + 9);  // the last row of the 40 x 40 grid
  r = replay(s, "RR");              // the border is open floor all the way
  EXPECT_EQ(r.last, Outcome::rest);
  EXPECT_EQ(r.state.x, 3);
  s.outside = kWall;  // STAGE PLAY's walls round the area
  r = replay(s, "R");
  EXPECT_EQ(r.last, Outcome::rest);
  EXPECT_EQ(r.state.y, kSide - 1);
  EXPECT_EQ(replay(s, "RR").last, Outcome::rest);
  EXPECT_EQ(replay(s, "RR").state.x, 2);  // refused: a wall beside it
}

}  // namespace
