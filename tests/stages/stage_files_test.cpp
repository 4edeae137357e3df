#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "stage_test_util.h"

using namespace stages;

namespace {

// A closed, solvable stage: a walled room with one item.
Stage room() {
  return make_stage({"@....", "#...*"});
}

// The first finding on a text, "warning: " marking one the verdict does not hang on; "" when none.
std::string first_finding(std::string_view text, Format f, const char* name = "") {
  StageSet set;
  std::vector<Diagnostic> errors;
  const bool ok = read_stage_text(text, f, name, set, errors);
  EXPECT_EQ(ok, !has_errors(errors));
  if (errors.empty()) return "";
  return (errors[0].warning ? "warning: " : "") + format_diagnostic(errors[0]);
}

// Replaces the n-th whitespace-separated number of a stage file.
std::string with_number(std::string text, int n, const std::string& value) {
  size_t p = 0;
  for (int i = 0;; ++i) {
    while (std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    size_t e = p;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
    if (i == n) return text.replace(p, e - p, value);
    p = e;
  }
}

TEST(StageFiles, FindingsNameStageRowAndColumn) {
  const std::string game = write_game_dat(std::vector<Stage>(kGameStages, room()));
  ASSERT_EQ(first_finding(game, Format::game), "");
  const int rec = 405;  // numbers per record
  const int cell_3_4_7 = 2 * rec + 5 + 4 * 20 + 7;
  struct Case { std::string text; const char* want; };
  const Case cases[] = {
      // Errors: the file is not what a program writes.
      {game.substr(0, game.size() - 3), "stage 50, row 19, column 19 (line 1050): file ends early: cell code missing"},
      {with_number(game, cell_3_4_7, "1x"), "stage 3, row 4, column 8 (line 48): 'x' is not a number (cell code)"},
      {with_number(game, cell_3_4_7, "-"), "stage 3, row 4, column 7 (line 48): '-' is not a number (cell code)"},
      {with_number(game, 3, "\x82\xb1\t"), "stage 1 (line 1): '\\x82\\xb1' is not a number (turn count X)"},
      // Warnings: stages the programs play all the same, and how they play them.
      {with_number(game, cell_3_4_7, "12"), "warning: stage 3, row 4, column 7 (line 48): code 12 outside 0..9: played as a wall"},
      // The game's own reader: a number past the 32-bit range saturates, so this is a wall too.
      {with_number(game, cell_3_4_7, "4294967296"),
       "warning: stage 3, row 4, column 7 (line 48): code 2147483647 outside 0..9: played as a wall"},
      {with_number(game, 0, "20"), "warning: stage 1 (line 1): start cell (20, 1) outside the 20 x 20 area: the piece starts at column 19, row 1"},
      {with_number(game, rec + 1, "0"), "warning: stage 2, row 0, column 1 (line 23): start cell is a wall: the piece starts inside it"},
      {with_number(game, 4 * rec + 3, "11"), "warning: stage 5 (line 85): turn count X is 11: played as unlimited"},
      {with_number(game, 4 * rec + 4, "-1"), "warning: stage 5 (line 85): turn count Z is -1: that turn is never allowed"},
      // An opening in the edge above the room.
      {with_number(game, 6 * rec + 5 + 2, "0"),
       "warning: stage 7, row 0, column 2 (line 128): the piece can leave the 20 x 20 area here and fall on to the edge of the grid"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_finding(c.text, Format::game), c.want);
  // Leaving the room through a hazard is no way out.
  EXPECT_EQ(first_finding(with_number(game, 5 + 2, "4"), Format::game), "");
  // In a user file the same opening leads into the walls STAGE PLAY puts round the area.
  const std::string user = write_user_dat(std::vector<Stage>(kUserStages, room()), 0);
  EXPECT_EQ(first_finding(with_number(user, 6 * rec + 5 + 2, "0"), Format::user), "");
}

TEST(StageFiles, AStartOnTheLastRowIsPlayedAsEachProgramPlaysIt) {
  // The editor leaves a start on row 19 without a floor: STAGE PLAY's walls are its floor.
  Stage s = room();
  for (auto& row : s.cell)
    for (int& c : row) c = kWall;
  s.start_x = 1;
  s.start_y = kSide - 1;
  s.cell[kSide - 1][1] = s.cell[kSide - 1][2] = kEmpty;
  s.cell[kSide - 1][3] = kItem;
  const std::string user = write_user_dat(std::vector<Stage>(kUserStages, s), 0);
  StageSet set;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(read_stage_text(user, Format::automatic, "usermap.dat", set, errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(solve_stage(set.stages[0]).moves, "RR");
  // The same stage in the game's file falls out of the area for good.
  const std::string game = write_game_dat(std::vector<Stage>(kGameStages, s));
  ASSERT_TRUE(read_stage_text(game, Format::automatic, "stage.dat", set, errors));
  EXPECT_FALSE(solve_stage(set.stages[0]).solvable);
  EXPECT_EQ(first_finding(game, Format::game),
            "warning: stage 1, row 19, column 1 (line 21): the piece can leave the 20 x 20 area here and fall on to the edge of the grid");
}

TEST(StageFiles, ItemLimitsAndTheTrailerOfAUserFile) {
  Stage s = room();
  for (int x = 1; x <= 10; ++x) s.cell[4][x] = kItem;  // walled in, 11 items with the room's
  std::vector<Stage> game(kGameStages, room());
  game[1] = s;
  EXPECT_EQ(first_finding(write_game_dat(game), Format::game), "warning: stage 2 (line 22): 11 items: the panel shows at most 10");
  for (int x = 1; x <= 10; ++x) s.cell[4][x] = x <= 8 ? kItem : kWall;  // 9 items
  std::vector<Stage> user(kUserStages, room());
  user[9] = s;
  EXPECT_EQ(first_finding(write_user_dat(user, 0), Format::user), "");
  s.cell[4][9] = kTurnItem;
  user[9] = s;
  EXPECT_EQ(first_finding(write_user_dat(user, 0), Format::user), "warning: stage 10 (line 190): 10 items: the editor allows at most 9");
  // Without its trailer a user file is still a user file: only the edit lock is not set.
  const std::string no_trailer = write_game_dat(std::vector<Stage>(kUserStages, room()));
  EXPECT_EQ(first_finding(no_trailer, Format::automatic, "stages.txt"),
            "warning: (line 211): no edit-lock number after stage 10: the lock stays 0");
  StageSet set;
  std::vector<Diagnostic> errors;
  read_stage_text(no_trailer, Format::automatic, "stages.txt", set, errors);
  EXPECT_EQ(set.format, Format::user);
  EXPECT_EQ(set.stages.size(), size_t(kUserStages));
  EXPECT_EQ(set.stages[0].outside, kWall);
}

TEST(StageFiles, SourceErrors) {
  std::string ok = write_source(StageSet{Format::source, false, 0, {room(), room()}});
  ASSERT_EQ(first_finding(ok, Format::source), "");
  std::string bad_char = ok;
  bad_char[bad_char.rfind("#@....") + 3] = 'q';
  EXPECT_EQ(first_finding(bad_char, Format::source), "stage 2, row 1, column 3 (line 29): unknown cell character 'q'");
  std::string short_row = ok;
  short_row.erase(short_row.rfind("#@....") + 5, 1);
  EXPECT_EQ(first_finding(short_row, Format::source), "stage 2, row 1 (line 29): row has 19 cells, expected 20");
  std::string cut = ok.substr(0, ok.rfind("####################\n####################\n"));
  EXPECT_EQ(first_finding(cut, Format::source), "stage 2, row 18 (line 45): file ends early: picture has 18 of 20 rows");
}

TEST(StageFiles, RoundTripSourceToFilesAndBack) {
  StageSet set;
  set.user = true;
  for (int i = 0; i < kUserStages; ++i) {
    Stage s = make_stage({"@...+.s", "#..5678", "*......"}, i % 11, 10 - i, 3);
    s.title = "Room " + std::to_string(i + 1);
    s.idea = "idea " + std::to_string(i + 1);
    set.stages.push_back(s);
  }
  StageSet from_source;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(read_stage_text(write_source(set), Format::automatic, "", from_source, errors));
  EXPECT_TRUE(from_source.user);

  std::string user = write_user_dat(from_source.stages, 0);
  EXPECT_EQ(std::count(user.begin(), user.end(), '\n'), 211);
  EXPECT_NE(user.find("0 \x82\xB1\x82\xCC"), std::string::npos);  // trailer in code page 932
  StageSet back;
  ASSERT_TRUE(read_stage_text(user, Format::automatic, "somewhere/USERMAP.DAT", back, errors));
  EXPECT_EQ(back.format, Format::user);
  ASSERT_EQ(back.stages.size(), set.stages.size());
  for (size_t i = 0; i < set.stages.size(); ++i) {
    const Stage &a = set.stages[i], &b = back.stages[i];
    EXPECT_EQ(a.start_x, b.start_x);
    EXPECT_EQ(a.start_y, b.start_y);
    EXPECT_EQ(std::vector<int>(a.turns, a.turns + 3), std::vector<int>(b.turns, b.turns + 3));
    EXPECT_EQ(0, std::memcmp(a.cell, b.cell, sizeof a.cell)) << "stage " << i + 1;
    EXPECT_EQ(solve_stage(a).moves, solve_stage(b).moves);
  }
  // Game file, and back to a source picture that reads the same again.
  std::string game = write_game_dat(std::vector<Stage>(kGameStages, set.stages[3]));
  StageSet g;
  ASSERT_TRUE(read_stage_text(game, Format::automatic, "stage.dat", g, errors));
  EXPECT_EQ(g.format, Format::game);
  EXPECT_EQ(write_game_dat(g.stages), game);
  StageSet again;
  ASSERT_TRUE(read_stage_text(write_source(g), Format::source, "", again, errors));
  EXPECT_EQ(write_game_dat(again.stages), game);
}

TEST(StageFiles, WhatIsNoStageFileIsRefusedByName) {
  auto first = [](const std::string& path) {
    StageSet set;
    std::vector<Diagnostic> errors;
    EXPECT_FALSE(read_stage_file(path, Format::automatic, set, errors)) << path;
    return errors.empty() ? std::string() : format_diagnostic(errors[0]);
  };
  EXPECT_EQ(first(::testing::TempDir()), "not a file");
  EXPECT_EQ(first("/dev/zero"), "longer than 16 MiB: refused");  // it would never end
  EXPECT_EQ(first(::testing::TempDir() + "/no such file").rfind("cannot open: ", 0), 0u);
  // Names and tokens in messages show every byte that is not printable.
  EXPECT_EQ(printable("a b\x01\xff\\"), "a b\\x01\\xff\\x5c");
}

}  // namespace
