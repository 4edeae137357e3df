// The 30 shipped stage files: each is the stage its source draws, is walled in and proven,
// and the set keeps to the limits that keep filler and near copies out and make it rise.
#include <gtest/gtest.h>

#include <set>

#include "second_limits.h"
#include "second_rules.h"
#include "second_source.h"

namespace {

using namespace second;

struct Shipped {
  std::vector<SourceStage> source;
  std::vector<v2::StageFile> files;
};

const Shipped& shipped() {
  static const Shipped s = [] {
    Shipped out;
    std::vector<std::string> errors;
    EXPECT_TRUE(read_source_file(V2_STAGE_SOURCE, out.source, errors)) << (errors.empty() ? "" : errors[0]);
    for (int n = 1; n <= SHIPPED_STAGES; ++n) {
      v2::StageFile f;
      v2::StageFileRefusal r;
      std::string path = v2::stage_file_path(V2_DIST_DIR, n);
      EXPECT_EQ(v2::read_stage_file(path, f, r), 1) << path << ": " << v2::stage_file_refusal_text(r);
      out.files.push_back(f);
    }
    return out;
  }();
  return s;
}

TEST(SecondShippedStages, EveryFileIsItsSourceStageWalledInAndProven) {
  const Shipped& s = shipped();
  ASSERT_EQ(s.source.size(), size_t(SHIPPED_STAGES));
  const std::set<std::string> kinds = {"walk", "flip", "spikes", "swap", "stars", "mix"};
  for (int n = 1; n <= SHIPPED_STAGES; ++n) {
    const SourceStage& src = s.source[n - 1];
    const v2::StageFile& f = s.files[n - 1];
    SCOPED_TRACE("stage " + std::to_string(n) + " (" + src.title + ")");
    EXPECT_EQ(v2::write_stage_text(f), v2::write_stage_text(src.file)) << "the built file differs from its source";
    EXPECT_TRUE(kinds.count(src.kind)) << src.kind;
    // Walled in by its own walls: the grid has nothing beyond columns 1..10 and rows 1..8.
    for (int x = 1; x <= v2::STAGE_FILE_COLUMNS; ++x)
      for (int y : {1, v2::STAGE_FILE_ROWS}) EXPECT_EQ(f.tile(x, y), WALL) << "(" << x << ", " << y << ")";
    for (int y = 1; y <= v2::STAGE_FILE_ROWS; ++y)
      for (int x : {1, v2::STAGE_FILE_COLUMNS}) EXPECT_EQ(f.tile(x, y), WALL) << "(" << x << ", " << y << ")";
    Model model(f);
    auto problems = model.problems();
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_TRUE(model.start_stands()) << "a start in the air plays differently after a clear";
    Solution sol = solve(model);
    EXPECT_TRUE(sol.searched);
    EXPECT_FALSE(sol.leaves_grid) << "leaves at (" << sol.outside.x << ", " << sol.outside.y << ") after "
                                  << sol.to_outside;
    EXPECT_TRUE(sol.solvable);
  }
}

struct Measured {
  Solution sol;
  Analysis an;
};

const std::vector<Measured>& measured() {
  static const std::vector<Measured> m = [] {
    std::vector<Measured> out;
    for (const v2::StageFile& f : shipped().files) {
      Model model(f);
      Solution sol = solve(model);
      out.push_back({sol, analyse(model, sol, RANDOM_KEYS)});
    }
    return out;
  }();
  return m;
}

TEST(SecondShippedStages, NoFillerNoTrapNoNearCopy) {
  const Shipped& s = shipped();
  ASSERT_EQ(s.files.size(), size_t(SHIPPED_STAGES));
  const Turn turns[] = {Turn::none, Turn::mirror, Turn::flip, Turn::both};
  for (int n = 1; n <= SHIPPED_STAGES; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n) + " (" + s.source.at(n - 1).title + ")");
    const Measured& m = measured()[size_t(n - 1)];
    EXPECT_FALSE(m.an.one_key) << m.sol.keys;
    EXPECT_LE(double(m.an.dead_ends), MAX_DEAD_END_SHARE * double(m.an.reachable))
        << m.an.dead_ends << " of " << m.an.reachable << " resting states are dead ends";
    for (int other = n + 1; other <= SHIPPED_STAGES; ++other)
      for (Turn t : turns)
        EXPECT_GE(cells_apart(s.files[n - 1], turned(s.files[other - 1], t)), MIN_CELLS_APART)
            << "stage " << other << " turned " << int(t) << " is a near copy";
  }
}

TEST(SecondShippedStages, DifficultyRisesOverTheWholeGame) {
  ASSERT_EQ(measured().size(), size_t(SHIPPED_STAGES));
  std::vector<double> keys, decisions, random;
  for (const Measured& m : measured()) {
    keys.push_back(double(m.sol.keys.size()));
    decisions.push_back(m.an.decisions);
    random.push_back(m.an.random_clears);
  }
  EXPECT_GE(rank_correlation(keys), MIN_KEYS_RISE);
  EXPECT_GE(rank_correlation(decisions), MIN_DECISIONS_RISE);
  EXPECT_LE(rank_correlation(random), MAX_RANDOM_RISE);
  std::vector<double> rare;
  for (double r : random) rare.push_back(rarity(r));
  EXPECT_EQ(below_running_median(rare, RISE_WINDOW, RARITY_SLACK), std::vector<int>{})
      << "stages that random play clears far more often than the ones before them";
  EXPECT_EQ(below_running_median(keys, RISE_WINDOW, KEYS_SLACK), std::vector<int>{})
      << "stages whose least solution is far shorter than the ones before them";
  EXPECT_EQ(below_running_median(decisions, RISE_WINDOW, DECISIONS_SLACK), std::vector<int>{})
      << "stages that ask far fewer decisions than the ones before them";
}

TEST(SecondShippedStages, TheLastStagesAskForThought) {
  ASSERT_EQ(measured().size(), size_t(SHIPPED_STAGES));
  for (int n = SHIPPED_STAGES - THOUGHT_STAGES + 1; n <= SHIPPED_STAGES; ++n) {
    const Analysis& an = measured()[size_t(n - 1)].an;
    EXPECT_GE(an.decisions, MIN_THOUGHT_DECISIONS) << "stage " << n;
    EXPECT_GT(an.late_wrong_moves, 0) << "stage " << n << " has no wrong move that shows only later";
  }
}

}  // namespace
