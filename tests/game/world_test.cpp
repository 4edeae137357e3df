// The stage store, load_stage, the stage file reader and the save check value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/world/stage_file.h"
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
  world.anim_progress = 12.5;  // as a miss in the middle of a move leaves it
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
  EXPECT_EQ(world.anim_progress, 0);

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

// Each directional hazard is a wall from its two blunt sides and loses the attempt when entered
// from its two sharp ones: 5 and 6 carry a piece that falls onto them, 7 and 8 one that falls up.
TEST_F(WorldTest, DirectionalHazardsAreBluntOnTwoSidesAndSharpOnTheOtherTwo) {
  enum Outcome { REFUSED, DIES, ENTERS_SAFELY };
  // Direction codes of a move: 0 moving down (+y), 1 moving right, 2 moving up, 3 moving left.
  struct Case {
    int32_t tile;
    Outcome moving_down, moving_right, moving_up, moving_left;
  } cases[] = {
      {5, REFUSED, REFUSED, DIES, DIES},  // blunt on its top and its left side
      {6, REFUSED, DIES, DIES, REFUSED},  // blunt on its top and its right side
      {7, DIES, DIES, REFUSED, REFUSED},  // blunt underneath and on its right side
      {8, DIES, REFUSED, REFUSED, DIES},  // blunt underneath and on its left side
  };
  for (const auto& c : cases) {
    world.stage_grid[20][20] = c.tile;
    const Outcome expected[4] = {c.moving_down, c.moving_right, c.moving_up, c.moving_left};
    for (int d = 0; d < 4; ++d) {
      const bool refused = move_refused(20, 20, d) == 1;
      const Outcome outcome = refused ? REFUSED : is_hazard(cell_code(20, 20)) ? DIES : ENTERS_SAFELY;
      EXPECT_EQ(outcome, expected[d]) << "tile " << c.tile << ", move direction " << d;
    }
  }
  EXPECT_EQ(is_hazard(TILE_HAZARD), 1);
  EXPECT_EQ(is_hazard(TILE_SWITCH), 0);
  EXPECT_EQ(is_hazard(TILE_TURN_ITEM), 0);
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
  ASSERT_EQ(read_stage_file("data\\stage.dat", GAME_STAGES, 0, nullptr), 1);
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

TEST_F(WorldTest, HostileNumbersReadAsPercentDReadsThem) {
  // Each case is the start x of stage 1, followed by " 7": what start x and start y become.
  struct Case { const char* text; int32_t x, y; };
  const Case cases[] = {
      {"12", 12, 7},
      {"+12", 12, 7},
      {"-0", 0, 7},
      {"2147483647", INT32_MAX, 7},
      {"2147483648", INT32_MAX, 7},
      {"4294967296", INT32_MAX, 7},
      {"99999999999999999999999", INT32_MAX, 7},
      {"-2147483648", INT32_MIN, 7},
      {"-2147483649", INT32_MIN, 7},
      {"-4294967296", INT32_MIN, 7},
      {"0000000000000000000042", 42, 7},
      {"\t\r\n\v\f 5", 5, 7},
      // A lone sign fails that one read and is consumed: the next read goes on.
      {"-", -99, 7},
      {"+", -99, 7},
      {"--5", -99, -5},
      // Anything else that is no number stops every read after it.
      {"x", -99, -99},
      {"12x", 12, -99},
      {"\x82\xb1", -99, -99},
      {"", 7, -99},
  };
  for (const Case& c : cases) {
    world.stage_start_x[1] = world.stage_start_y[1] = -99;
    const std::string text = std::string(c.text) + " 7";
    EXPECT_EQ(read_stage_text(text.data(), text.size(), 1, 0, nullptr), 0) << c.text;
    EXPECT_EQ(world.stage_start_x[1], c.x) << "'" << c.text << "'";
    EXPECT_EQ(world.stage_start_y[1], c.y) << "'" << c.text << "'";
  }
}

TEST_F(WorldTest, WhatIsNotReadKeepsItsValueAndCellsTheirFill) {
  // Stage 1 reads whole except one cell after a lone sign; stage 2 stops after two numbers
  // of its header at "x": its other header fields keep their values, its cells get the fill.
  world.stage_turns[2][0] = 4;
  world.stage_store[1][10][10] = 55;
  world.stage_store[2][0][0] = 66;
  std::string text = "0 0 1 1 1 -";
  for (int i = 1; i < 400; ++i) text += " 3";
  text += " 1 2 x 7";
  int32_t lock = 9;
  EXPECT_EQ(read_stage_text(text.data(), text.size(), USER_STAGES, 1, &lock), 0);
  EXPECT_EQ(world.stage_store[1][10][10], 1);  // the fill: the sign was no number
  EXPECT_EQ(world.stage_store[1][11][10], 3);
  EXPECT_EQ(world.stage_store[1][29][29], 3);
  EXPECT_EQ(world.stage_store[1][0][0], 1);
  EXPECT_EQ(world.stage_start_x[2], 1);
  EXPECT_EQ(world.stage_start_y[2], 2);
  EXPECT_EQ(world.stage_turns[2][0], 4);
  for (int n : {2, 10}) EXPECT_EQ(world.stage_store[n][0][0], 1);
  EXPECT_EQ(world.stage_store[10][20][20], 1);
  EXPECT_EQ(lock, 9);
  EXPECT_EQ(world.stage_store[11][20][20], 0);  // beyond the count nothing changes

  // Endless input (a device that only ever gives white space) ends at the reader's limit.
  std::string endless(STAGE_FILE_LIMIT, ' ');
  endless += "8 8";
  world.stage_start_x[1] = -99;
  EXPECT_EQ(read_stage_text(endless.data(), endless.size(), 1, 0, nullptr), 0);
  EXPECT_EQ(world.stage_start_x[1], -99);

  files.remove_file("data/stage.dat");
  world.stage_store[1][0][0] = 5;
  EXPECT_EQ(read_stage_file("data\\stage.dat", GAME_STAGES, 0, nullptr), 0);
  EXPECT_EQ(world.stage_store[1][0][0], 5);  // a missing file changes nothing
  EXPECT_EQ(read_stage_file("data\\stage.dat", 1000, 0, nullptr), 0);
}

TEST_F(WorldTest, UserStageFileIsWrittenAsTheEditorWritesIt) {
  for (int n = 1; n <= USER_STAGES; ++n) {
    world.stage_start_x[n] = n;
    world.stage_start_y[n] = 19 - n;
    world.stage_turns[n][0] = 10;
    world.stage_turns[n][1] = n % 3;
    world.stage_turns[n][2] = -1;
    for (int x = 0; x < GRID_SIZE; ++x)
      for (int y = 0; y < GRID_SIZE; ++y) world.stage_store[n][x][y] = (x * 7 + y + n) % 10;
  }
  world.stage_store[4][29][29] = INT32_MIN;
  ASSERT_EQ(write_user_stage_file("usermap.dat", 3), 1);
  const std::string text = files.read_file("usermap.dat");
  size_t lines = 0;
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 211u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(text.substr(0, 14), "1 18 10 1 -1\r\n");
  EXPECT_EQ(text.find(" \r\n"), std::string::npos);
  EXPECT_NE(text.find(" -2147483648\r\n5 14 10 2 -1\r\n"), std::string::npos);  // last cell of stage 4
  const std::string trailer =
      "3 \x82\xB1\x82\xCC\x83\x7D\x83\x62\x83\x76\x82\xCD\x81\x69\x81\x40\x81\x40\x81\x40"
      "\x81\x40\x81\x6A\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA"
      "\x82\xDC\x82\xB5\x82\xBD\r\n";
  ASSERT_GE(text.size(), trailer.size());
  EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);

  // Read back with the fill of STAGE EDIT: the same stages, the border empty.
  for (int n = 1; n <= USER_STAGES; ++n) world.stage_turns[n][1] = 99;
  int32_t lock = 0;
  ASSERT_EQ(read_stage_file("usermap.dat", USER_STAGES, 0, &lock), 1);
  EXPECT_EQ(lock, 3);
  for (int n = 1; n <= USER_STAGES; ++n) {
    EXPECT_EQ(world.stage_turns[n][1], n % 3);
    EXPECT_EQ(world.stage_store[n][10][29], (70 + 29 + n) % 10);
    EXPECT_EQ(world.stage_store[n][29][29], n == 4 ? INT32_MIN : (203 + 29 + n) % 10);
    EXPECT_EQ(world.stage_store[n][9][9], 0);
  }
}

}  // namespace
