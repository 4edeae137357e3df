// The stage store, load_stage, the stage file reader and the save check value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "stage_fixture.h"

namespace {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { init_rule_tables(); }
  GameHarness files;  // a clean folder and a clean engine
};

TEST_F(WorldTest, LoadStageCopiesTheStageAndResetsTheAttempt) {
  world.stage_store[3][12][14] = TILE_ITEM;
  world.stage_store[3][20][20] = TILE_TURN_ITEM;
  world.stage_store[3][21][20] = TILE_SWITCH;
  world.stage_store[3][0][0] = TILE_WALL;
  world.stage_start_x[3] = 4;
  world.stage_start_y[3] = 19;
  world.stage_turns[3][0] = 2;
  world.stage_turns[3][1] = 10;
  world.stage_turns[3][2] = -1;
  world.orientation = 2;
  world.side = -1;
  world.pending_action = PENDING_TURNED;
  world.anim_frame = 1;
  world.stage_grid[5][5] = 7;

  ASSERT_EQ(load_stage(3), 1);
  EXPECT_EQ(world.items_left, 2);  // codes 2 and 3; the switch is no item
  EXPECT_EQ(world.stage_grid[12][14], TILE_ITEM);
  EXPECT_EQ(world.stage_grid[0][0], TILE_WALL);
  EXPECT_EQ(world.stage_grid[5][5], 0);
  EXPECT_EQ(world.piece_x, 14);
  EXPECT_EQ(world.piece_y, 29);
  EXPECT_EQ(world.turns_left[0], 2);
  EXPECT_EQ(world.turns_left[1], 10);
  EXPECT_EQ(world.turns_left[2], -1);
  EXPECT_EQ(world.orientation, 0);
  EXPECT_EQ(world.side, 1);
  EXPECT_EQ(world.pending_action, PENDING_NONE);
  EXPECT_EQ(world.anim_frame, 0);

  // Loading changes the grid, never the store.
  world.stage_grid[12][14] = 0;
  load_stage(3);
  EXPECT_EQ(world.stage_grid[12][14], TILE_ITEM);
}

TEST_F(WorldTest, StartCellsOutsideTheInnerAreaAreKeptInsideIt) {
  struct Case {
    int x, y, piece_x, piece_y;
  } cases[] = {{-5, 0, 10, 10}, {0, 99, 10, 29}, {INT32_MIN, INT32_MAX, 10, 29}, {19, 19, 29, 29}};
  for (const auto& c : cases) {
    world.stage_start_x[1] = c.x;
    world.stage_start_y[1] = c.y;
    load_stage(1);
    EXPECT_EQ(world.piece_x, c.piece_x) << c.x;
    EXPECT_EQ(world.piece_y, c.piece_y) << c.y;
  }
}

TEST_F(WorldTest, StageNumbersOutsideTheStoreLoadNothing) {
  world.stage_grid[15][15] = 9;
  EXPECT_EQ(load_stage(0), 0);
  EXPECT_EQ(load_stage(MAX_STAGES + 1), 0);
  EXPECT_EQ(load_stage(-7), 0);
  EXPECT_EQ(world.stage_grid[15][15], 9);
}

TEST_F(WorldTest, CellsOutsideTheGridAndUnknownCodesRefuseEveryMove) {
  world.stage_grid[20][20] = 77;
  world.stage_grid[21][20] = -3;
  world.stage_grid[22][20] = TILE_DIR_FIRST;  // 5 refuses directions 0 and 1 only
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(move_refused(20, 20, d), 1);
    EXPECT_EQ(move_refused(21, 20, d), 1);
    EXPECT_EQ(move_refused(-1, 5, d), 1);
    EXPECT_EQ(move_refused(5, GRID_SIZE, d), 1);
    EXPECT_EQ(move_refused(22, 20, d), d <= 1 ? 1 : 0);
  }
  EXPECT_EQ(cell_code(GRID_SIZE, 0), TILE_WALL);
  set_cell(-1, -1, 5);  // ignored
  EXPECT_EQ(is_hazard(77), 0);
}

TEST_F(WorldTest, CheckValuesOfTheFirstStages) {
  const int expected[] = {20, 17, 15, 13, 11, 9, 7};
  for (int s = 1; s <= 7; ++s) EXPECT_EQ(check_value(s), expected[s - 1]) << "stage " << s;
  for (int s : {INT32_MIN, -1, 0, 50, INT32_MAX}) {
    EXPECT_GE(check_value(s), 0);
    EXPECT_LE(check_value(s), 40);
  }
}

TEST_F(WorldTest, StageFileFillsTheStoreWithBorderZeroed) {
  FixtureStage s;
  s.start_x = 3;
  s.start_y = 17;
  s.turns[0] = 1;
  s.turns[1] = 10;
  s.turns[2] = 2;
  s.cells = {{5, 6, 2}, {19, 0, 9}};
  files.write_file("data/stage.dat", stage_file_text({{1, s}, {50, s}}));
  world.stage_store[1][0][0] = 5;  // the border is cleared before the codes are read
  ASSERT_EQ(read_stage_file("data\\stage.dat", GAME_STAGES), 1);
  for (int n : {1, 50}) {
    EXPECT_EQ(world.stage_start_x[n], 3);
    EXPECT_EQ(world.stage_start_y[n], 17);
    EXPECT_EQ(world.stage_turns[n][1], 10);
    EXPECT_EQ(world.stage_turns[n][2], 2);
    EXPECT_EQ(world.stage_store[n][15][16], 2);
    EXPECT_EQ(world.stage_store[n][29][10], 9);
    EXPECT_EQ(world.stage_store[n][10][10], 1);
  }
  EXPECT_EQ(world.stage_store[1][0][0], 0);
  EXPECT_EQ(world.stage_store[2][10][10], 1);  // the default walled box
}

TEST_F(WorldTest, HostileStageFilesNeverReachBeyondTheStore) {
  // Huge numbers saturate; the reader stops at the first thing that is no number and keeps
  // the stages it did not reach as they were.
  world.stage_turns[2][0] = 4;
  std::string text = "0 0 1 1 1";
  for (int i = 0; i < 400; ++i) text += i == 0 ? " 123456" : " -4";
  text += " 1 2 x 7";
  files.write_file("data/stage.dat", text);
  EXPECT_EQ(read_stage_file("data\\stage.dat", GAME_STAGES), 0);
  EXPECT_EQ(world.stage_store[1][10][10], 123456);
  EXPECT_EQ(world.stage_store[1][11][10], -4);
  EXPECT_EQ(world.stage_start_x[2], 1);
  EXPECT_EQ(world.stage_turns[2][0], 4);

  files.write_file("data/stage.dat", "99999999999 -99999999999");
  read_stage_file("data\\stage.dat", GAME_STAGES);
  EXPECT_EQ(world.stage_start_x[1], INT32_MAX);
  EXPECT_EQ(world.stage_start_y[1], INT32_MIN);

  files.remove_file("data/stage.dat");
  EXPECT_EQ(read_stage_file("data\\stage.dat", GAME_STAGES), 0);
  EXPECT_EQ(read_stage_file("data\\stage.dat", 1000), 0);
}

}  // namespace
