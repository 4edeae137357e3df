// The solver's model of play, its checks of a stage and its search, on small pictures.
#include "second_rules.h"

#include <gtest/gtest.h>

#include "second_source.h"

namespace {

using second::Model;
using second::Outcome;
using second::Rest;

v2::StageFile picture(const std::string& rows) {
  std::vector<second::SourceStage> stages;
  std::vector<std::string> errors;
  EXPECT_TRUE(second::read_source("stage t\nidea i\nkind k\n" + rows, "fixture", stages, errors))
      << (errors.empty() ? "" : errors[0]);
  return stages.empty() ? v2::StageFile{} : stages[0].file;
}

// Keys from the start; each expected outcome and the cell after it.
struct Step {
  char key;
  Outcome outcome;
  int x, y;
};
struct PlayCase {
  const char* what;
  const char* rows;
  std::vector<Step> steps;
};

TEST(SecondRules, PlayFollowsTheRules) {
  const PlayCase cases[] = {
      {"the first key is ignored, the second walks and the walk falls",
       "##########\n#@.......#\n##.#######\n#........#\n#.......*#\n#........#\n#........#\n##########\n",
       {{'R', Outcome::rest, 2, 2}, {'R', Outcome::rest, 3, 7}}},
      {"a wall keeps the place and the fall test still runs (the turn falls up)",
       "##########\n#........#\n#........#\n#........#\n#.......*#\n#........#\n#@#......#\n##########\n",
       {{'R', Outcome::rest, 2, 7}, {'R', Outcome::rest, 2, 7}, {'T', Outcome::rest, 2, 2}}},
      {"falling down onto v stands, falling up onto ^ stands",
       "##########\n#.^......#\n#........#\n#........#\n#......*.#\n#.@......#\n#.v......#\n##########\n",
       {{'T', Outcome::rest, 3, 6}, {'T', Outcome::rest, 3, 3}, {'T', Outcome::rest, 3, 6},
        {'R', Outcome::rest, 4, 7}, {'L', Outcome::miss, 3, 6}}},
      {"falling down onto ^ dies, and the restart stands at the start",
       "##########\n#@.......#\n##.......#\n#........#\n#......*.#\n#........#\n#.^......#\n##########\n",
       {{'R', Outcome::rest, 2, 2}, {'R', Outcome::miss, 2, 2}}},
      {"falling up onto v or x dies",
       "##########\n#.vx.....#\n#........#\n#........#\n#......*.#\n#........#\n#.@x.....#\n##########\n",
       {{'T', Outcome::rest, 3, 7}, {'T', Outcome::miss, 3, 7}, {'L', Outcome::rest, 3, 7}, {'R', Outcome::miss, 3, 7}}},
      {"walking into spikes dies even where they would hold",
       "##########\n#........#\n#........#\n#........#\n#......*.#\n#........#\n#@v......#\n##########\n",
       {{'R', Outcome::rest, 2, 7}, {'R', Outcome::miss, 2, 7}}},
      {"a yellow star swaps every 2 and 3: the deadly ^ below becomes a floor",
       "##########\n#@.......#\n##.......#\n#.Y......#\n#........#\n#.^...*..#\n#.v......#\n##########\n",
       {{'R', Outcome::rest, 2, 2}, {'R', Outcome::rest, 3, 5}, {'T', Outcome::rest, 3, 2},
        {'T', Outcome::rest, 3, 5}}},
      {"a fall takes every star on the way and clears in mid-fall over spikes",
       "##########\n#@.......#\n##.......#\n#.*......#\n#.*......#\n#.*......#\n#.x......#\n##########\n",
       {{'R', Outcome::rest, 2, 2}, {'R', Outcome::clear, 3, 6}}},
      {"a death in mid-walk restarts at once with the start's fall",
       "##########\n#........#\n#@.......#\n#.x......#\n#........#\n#........#\n#.....*..#\n##########\n",
       {{'R', Outcome::rest, 2, 3}, {'R', Outcome::miss, 2, 7}, {'R', Outcome::rest, 2, 7},
        {'R', Outcome::rest, 3, 7}}},
  };
  for (const PlayCase& c : cases) {
    Model model(picture(c.rows));
    Rest r = model.start();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      Outcome o = model.apply(r, s.key);
      EXPECT_EQ(o, s.outcome) << c.what << ", key " << i + 1;
      if (o != Outcome::clear) {
        EXPECT_EQ(r.x, s.x) << c.what << ", key " << i + 1;
        EXPECT_EQ(r.y, s.y) << c.what << ", key " << i + 1;
      }
    }
  }
}

TEST(SecondRules, ProblemsAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"##########\n#........#\n#........#\n#....*...#\n#........#\n#........#\n#@.......#\n##########\n", nullptr},
      {"##########\n#........#\n#........#\n#........#\n#........#\n#........#\n#@.......#\n##########\n",
       "no stars: the stage can never be cleared"},
      {"##########\n#........#\n#@.......#\n#........#\n#...*....#\n#........#\n#x.......#\n##########\n",
       "the restart at (2, 3) falls into spikes at (2, 7)"},
      {"##########\n#........#\n#@.......#\n#........#\n#...*....#\n#........#\n#........#\n#.########\n",
       "the restart at (2, 3) falls out of the grid at (2, 9)"},
  };
  for (auto [rows, problem] : cases) {
    auto problems = Model(picture(rows)).problems();
    if (!problem) {
      EXPECT_TRUE(problems.empty()) << problems[0];
    } else {
      ASSERT_EQ(problems.size(), 1u) << problem;
      EXPECT_EQ(problems[0], problem);
    }
  }
  v2::StageFile f = picture("##########\n#........#\n#........#\n#....*...#\n#.x......#\n#........#\n#@.......#\n##########\n");
  f.ChX = 1;
  EXPECT_EQ(Model(f).problems().at(0), "the start (1, 7) is on a wall");
  f.ChX = 3, f.ChY = 5;
  EXPECT_EQ(Model(f).problems().at(0), "the start (3, 5) is on spikes");
  f.ChX = 0;
  EXPECT_EQ(Model(f).problems().at(0), "the start (0, 5) is outside columns 1..10, rows 1..8");
}

TEST(SecondRules, SolvesLeastAndFindsLeaks) {
  // The start hangs in the air until something moves: the least way turns twice (the first
  // one ignored), walks the ceiling through the star and turns down onto the last one.
  Model model(picture(
      "##########\n#.....*..#\n#........#\n#@####...#\n#.#......#\n#.#......#\n#.#....*.#\n##########\n"));
  second::Solution sol = second::solve(model);
  ASSERT_TRUE(sol.solvable);
  EXPECT_FALSE(sol.leaves_grid);
  second::Replay r = second::replay(model, sol.keys);
  EXPECT_EQ(r.last, Outcome::clear);
  EXPECT_EQ(r.used, int(sol.keys.size()));
  EXPECT_EQ(sol.keys[0], sol.keys[1]) << "the ignored first key repeats the next one";
  EXPECT_EQ(sol.keys, "TTRRRRRRT");

  // An opening in the right wall: play reaches column 11.
  Model open(picture(
      "##########\n#........#\n#........#\n#....*....\n#...######\n#........#\n#@.......#\n##########\n"));
  sol = second::solve(open);
  EXPECT_TRUE(sol.leaves_grid);
  EXPECT_EQ(sol.outside.x, 11);
  EXPECT_EQ(sol.outside.y, 4);
  EXPECT_EQ(second::replay(open, sol.to_outside).used, int(sol.to_outside.size()));
}

TEST(SecondRules, AnalysisCountsDeadEndsAndWrongMoves) {
  // The pit under the v: once in it, only a death gets the character out.
  Model pit(
      picture("##########\n#........#\n#........#\n#...v....#\n#@.....*.#\n####.#####\n##########\n##########\n"));
  second::Solution sol = second::solve(pit);
  ASSERT_TRUE(sol.solvable);
  second::Analysis a = second::analyse(pit, sol, 100);
  EXPECT_GT(a.dead_ends, 0);
  EXPECT_LT(a.dead_ends, a.reachable);
  EXPECT_GT(a.wrong_moves, 0);
  EXPECT_EQ(a.late_wrong_moves, 0) << "nothing is left to take in the pit";

  // A wider pit holds the last star: falling in before the other star is taken is lost, but
  // play goes on and takes the pit's star first. The least way goes over the ceiling.
  Model late(
      picture("##########\n#........#\n#........#\n#...vvv..#\n#@......*#\n####..*###\n##########\n##########\n"));
  sol = second::solve(late);
  ASSERT_TRUE(sol.solvable);
  a = second::analyse(late, sol, 100);
  EXPECT_EQ(a.wrong_moves, 2) << "into the pit from either side";
  EXPECT_EQ(a.late_wrong_moves, 1) << "from the left, the pit's star is still there to take";
  EXPECT_EQ(a.trap_points, 1);
  EXPECT_EQ(a.first_trap, "RRR+R") << "walking on at the pit's edge";
}

TEST(SecondRules, RandomPlayIsWorkedOutExactly) {
  // After the ignored first key only R, R clears within three keys: 1 in 9.
  Model open(picture(
      "##########\n#........#\n#........#\n#........#\n#........#\n#........#\n#@.*.....#\n##########\n"));
  second::Solution sol = second::solve(open);
  EXPECT_EQ(sol.keys, "RRR");
  EXPECT_TRUE(second::analyse(open, sol, 100).one_key);
  EXPECT_EQ(second::analyse(open, sol, 2).random_clears, 0);
  EXPECT_NEAR(second::analyse(open, sol, 3).random_clears, 1.0 / 9, 1e-12);
  second::Analysis a = second::analyse(open, sol, 100);
  EXPECT_EQ(a.dead_ends, 0);
  EXPECT_GT(a.random_clears, 0.9);
  EXPECT_GT(a.random_half, 3);
  EXPECT_LT(a.random_half, 100);
  EXPECT_EQ(second::analyse(open, sol, a.random_half - 1).random_half, 0) << "not yet half by then";
}

TEST(SecondRules, SetMeasures) {
  EXPECT_DOUBLE_EQ(second::rank_correlation({1, 2, 5, 9}), 1);
  EXPECT_DOUBLE_EQ(second::rank_correlation({0.9, 0.5, 0.1, 0.01}), -1);
  EXPECT_DOUBLE_EQ(second::rank_correlation({3, 3, 3}), 0);
  // Ties share a rank: ranks 1.5 1.5 3 against 1 2 3.
  EXPECT_NEAR(second::rank_correlation({0, 0, 4}), 0.8660254, 1e-6);

  const std::pair<std::vector<double>, std::vector<int>> cases[] = {
      {{5, 6, 7, 4, 6}, {}},         // within 2 of the median
      {{5, 5, 5, 2, 5}, {4}},        // 3 below the three before it
      {{1, 9, 9, 1, 1, 6}, {4, 5}},  // only the last three count: the sixth is within 2 of 1
  };
  for (const auto& [values, expected] : cases) EXPECT_EQ(second::below_running_median(values, 3, 2), expected);
  EXPECT_DOUBLE_EQ(second::rarity(1), 0);
  EXPECT_DOUBLE_EQ(second::rarity(0.001), 3);
  EXPECT_DOUBLE_EQ(second::rarity(0), 15) << "never is as rare as the measure goes";
}

TEST(SecondRules, CellsApartCountsCodesAndTheStart) {
  v2::StageFile a = picture("##########\n#........#\n#........#\n#........#\n#........#\n#........#\n#@.*.....#\n##########\n");
  v2::StageFile b = a;
  EXPECT_EQ(second::cells_apart(a, b), 0);
  b.tiles[2][3] = 1;
  b.tiles[4][4] = 6;
  b.ChX = 3;
  EXPECT_EQ(second::cells_apart(a, b), 3);
}

TEST(SecondRules, NearCopiesAreFoundMirroredAndFlipped) {
  v2::StageFile a =
      picture("##########\n#^...v...#\n#........#\n#....Y...#\n#........#\n#.#......#\n#@.*.....#\n##########\n");
  v2::StageFile m = second::turned(a, second::Turn::mirror);
  EXPECT_EQ(m.tile(9, 2), second::SPIKES_UP);
  EXPECT_EQ(m.tile(5, 2), second::SPIKES_DOWN);
  EXPECT_EQ(m.ChX, 9);
  EXPECT_EQ(m.ChY, 7);
  v2::StageFile f = second::turned(a, second::Turn::flip);
  EXPECT_EQ(f.tile(2, 7), second::SPIKES_DOWN) << "flipped, the spikes point the other way";
  EXPECT_EQ(f.tile(6, 7), second::SPIKES_UP);
  EXPECT_EQ(f.tile(6, 5), second::YELLOW);
  EXPECT_EQ(f.ChX, 2);
  EXPECT_EQ(f.ChY, 2);
  v2::StageFile both = second::turned(a, second::Turn::both);
  EXPECT_EQ(both.tile(9, 7), second::SPIKES_DOWN);
  EXPECT_EQ(second::turned(both, second::Turn::both).ChX, a.ChX);

  for (second::Turn t : {second::Turn::none, second::Turn::mirror, second::Turn::flip, second::Turn::both}) {
    v2::StageFile near = second::turned(a, t);
    near.tiles[3][7] = second::WALL;  // one cell changed after turning
    EXPECT_EQ(second::cells_apart_turned(a, near), 1) << int(t);
  }
  EXPECT_GT(second::cells_apart(a, both), 1) << "drawn as it is, the turned stage looks apart";
}

}  // namespace
