// The shipped stage sets against the thresholds of stage_quality.h, and the measures behind
// them on small fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "stage_quality.h"
#include "stage_test_util.h"

using namespace stages;

namespace {

StageSet read_set(const std::string& path, Format format) {
  StageSet set;
  std::vector<Diagnostic> errors;
  EXPECT_TRUE(read_stage_file(path, format, set, errors)) << path;
  return set;
}

// Each shipped file against its source: the measures need the source's titles and blocks,
// and the file must hold exactly the stages of its source.
void expect_set_passes(const char* source, const char* built, size_t count) {
  const StageSet src = read_set(source, Format::source);
  const StageSet dat = read_set(built, Format::automatic);
  ASSERT_EQ(src.stages.size(), count);
  ASSERT_EQ(dat.stages.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const Stage &a = src.stages[i], &b = dat.stages[i];
    EXPECT_TRUE(a.start_x == b.start_x && a.start_y == b.start_y && a.outside == b.outside &&
                std::memcmp(a.turns, b.turns, sizeof a.turns) == 0 && std::memcmp(a.cell, b.cell, sizeof a.cell) == 0)
        << built << ": stage " << i + 1 << " is not its source's";
  }
  const std::vector<StageMeasures> measures = measure_stages(src.stages);
  for (const std::string& fault : quality_faults(src.stages, measures)) ADD_FAILURE() << source << ": " << fault;
  // The README's table shows the same measures.
  std::ifstream in(VX_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  for (const std::string& row : table_rows(src.stages, measures))
    EXPECT_NE(readme.str().find(row + "\n"), std::string::npos) << "README.md lacks the row\n" << row << "\n(stage-solver --table "
                                                                << source << " prints them)";
}

TEST(StageQuality, GameStagesMeetTheThresholds) {
  expect_set_passes(VX_SOURCE_DIR "/assets/stages/vextor3.stages", VX_GEN_DIR "/data/stage.dat", kGameStages);
}

TEST(StageQuality, UserStagesMeetTheThresholds) {
  expect_set_passes(VX_SOURCE_DIR "/assets/stages/usermap.stages", VX_GEN_DIR "/usermap.dat", kUserStages);
}

TEST(StageQuality, LayoutsCompareUnderRotationMirrorAndPlace) {
  const Stage a = make_stage({"@...*", "..#..", "*...."});
  Stage turned;  // a, turned a quarter, mirrored and moved
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) turned.cell[y][x] = kWall;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (x + 6 < kSide && y + 4 < kSide) turned.cell[x + 6][y + 4] = a.cell[y][x];
  EXPECT_EQ(layout_difference(a, turned), 0);
  turned.cell[8][6] = kItem;  // one cell apart
  EXPECT_EQ(layout_difference(a, turned), 1);
  EXPECT_EQ(open_cells(a), 14);
}

TEST(StageQuality, MeasuresOfAStageWithATrap) {
  // Right first drops past the upper item for good: a silent trap. Left first wins.
  const Stage s = make_stage({"*.@..", "###.#", "#...*"});
  const std::vector<StageMeasures> m = measure_stages({s, s});
  const Analysis& an = m[0].analysis;
  EXPECT_EQ(an.least, 6);
  EXPECT_GT(an.dead_ends, 0);
  EXPECT_GT(an.trapping_moves, 0);
  EXPECT_EQ(an.missing_moves, 0);
  EXPECT_GT(an.random_clear_rate, 0);
  EXPECT_LT(an.random_clear_rate, 1);
  EXPECT_EQ(m[0].top_key, 'R');
  EXPECT_EQ(m[0].nearest, 2);
  EXPECT_EQ(m[0].nearest_cells, 0);
  const std::vector<std::string> faults = quality_faults({s, s}, m);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "stages 1 and 2 differ in only 0 of 10 open cells");
}

TEST(StageQuality, TurnsClaimedAsNeeded) {
  // Hovering over the item between walls: one C (then two steps) clears it; a second is to spare.
  Stage s = make_stage({"@", ".", "*"}, 2);
  s.title = "t";
  s.block_start = true;
  s.claims_turns = true;
  Stage other = make_stage({"@.....", "#....*", "######", "*....."}, 0, 0, 0);
  other.block_start = true;
  std::vector<StageMeasures> m = measure_stages({s, other});
  EXPECT_EQ(m[0].used[0], 1);
  EXPECT_EQ(m[0].fewest[0], 1);
  EXPECT_EQ(m[0].fewest[1], 0);
  std::vector<std::string> faults = quality_faults({s, other}, m);
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0], "stage 1 (t): claims its turns are all needed, but C1 clears it as well as C2");
  s.turns[0] = 1;
  m = measure_stages({s, other});
  for (const std::string& f : quality_faults({s, other}, m)) EXPECT_EQ(f.find("claims"), std::string::npos) << f;
}

}  // namespace
