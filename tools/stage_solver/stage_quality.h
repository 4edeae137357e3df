// What a shipped stage set is held to, and the measures behind it. The thresholds live here
// and nowhere else: the analysis test and `stage-solver --analyse` both read them.
#pragma once

#include <string>
#include <vector>

#include "stage_solver.h"

namespace stages {

// Random play: players pressing, uniformly, keys the game takes; a miss starts them again.
constexpr int kRandomPlayers = 200;
constexpr int kRandomActions = 300;     // keys each player presses at most
constexpr uint32_t kRandomSeed = 1;

// A stage after the first of its block that random play clears this often teaches nothing.
constexpr double kMaxRandomClearRate = 0.90;
// Two layouts (under rotation and mirroring) must differ in at least this share of the open
// cells of the smaller one.
constexpr double kMinLayoutDifference = 0.25;
// At most this share of a stage's resting states may be dead ends.
constexpr double kMaxDeadEndShare = 0.75;
// Reported, not a fault: a least solution with one key this often is "mostly one key".
constexpr double kMostlyOneKey = 0.75;

struct StageMeasures {
  Analysis analysis;         // with the random players above
  Solution least;
  char top_key = 0;          // the key the least solution presses most
  double top_share = 0;      // and the share of its actions that key is
  int used[3] = {0, 0, 0};   // turns of each kind (C, X, Z) the least solution makes
  int fewest[3] = {-1, -1, -1};  // smallest allowance of a limited kind that still clears; -1 unlimited
  int nearest = 0;           // 1-based number of the most similar other stage of the set, 0 none
  int nearest_cells = 0;     // cells in which they differ at best
  int nearest_open = 0;      // open cells of the smaller of the two
};

// The cells in which `a` and `b` differ at best over the eight rotations and mirror images
// of `b`, each moved so that the boxes round their open (non-wall) cells share a corner.
int layout_difference(const Stage& a, const Stage& b);
// Cells of a stage that are not walls.
int open_cells(const Stage& s);

std::vector<StageMeasures> measure_stages(const std::vector<Stage>& stages);
// Every way the set falls short of the thresholds, one line each; empty when it passes.
std::vector<std::string> quality_faults(const std::vector<Stage>& stages, const std::vector<StageMeasures>& m);

// The measures as a Markdown table: the header, its rule and one row per stage (the README's).
std::vector<std::string> table_rows(const std::vector<Stage>& stages, const std::vector<StageMeasures>& m);

}  // namespace stages
