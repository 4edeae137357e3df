// The 30 shipped stage files: each is the stage its source draws, is walled in and proven,
// and the set keeps to the limits that keep filler out.
#include <gtest/gtest.h>

#include <map>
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

TEST(SecondShippedStages, NoFiller) {
  const Shipped& s = shipped();
  ASSERT_EQ(s.files.size(), size_t(SHIPPED_STAGES));
  std::map<std::string, int> easy_per_kind;
  for (int n = 1; n <= SHIPPED_STAGES; ++n) {
    const SourceStage& src = s.source.at(n - 1);
    SCOPED_TRACE("stage " + std::to_string(n) + " (" + src.title + ")");
    Model model(s.files[n - 1]);
    Solution sol = solve(model);
    Analysis an = analyse(model, sol, RANDOM_PLAYERS, RANDOM_KEYS);
    EXPECT_FALSE(an.one_key) << sol.keys;
    EXPECT_LE(double(an.dead_ends), MAX_DEAD_END_SHARE * an.reachable)
        << an.dead_ends << " of " << an.reachable << " resting states are dead ends";
    if (an.random_clears >= EASY_CLEAR_SHARE) ++easy_per_kind[src.kind];
    for (int m = n + 1; m <= SHIPPED_STAGES; ++m)
      EXPECT_GE(cells_apart(s.files[n - 1], s.files[m - 1]), MIN_CELLS_APART) << "a notch from stage " << m;
  }
  for (auto [kind, count] : easy_per_kind)
    EXPECT_LE(count, EASY_STAGES_PER_KIND) << "stages of kind " << kind << " that random play clears";
}

}  // namespace
