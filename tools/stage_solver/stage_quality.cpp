#include "stage_quality.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace stages {

namespace {

// Cell (x, y) of `s` seen through symmetry t (0..7: four rotations, each optionally mirrored).
int transformed(const Stage& s, int t, int x, int y) {
  const int last = kSide - 1;
  int u = x, v = y;
  if (t & 4) u = last - u;
  for (int r = 0; r < (t & 3); ++r) {
    const int w = u;
    u = last - v;
    v = w;
  }
  return s.cell[v][u];
}

struct Box {
  int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
};

bool solvable_with(Stage s, int kind, int allowance) {
  s.turns[kind] = allowance;
  return solve_stage(s).solvable;
}

}  // namespace

int open_cells(const Stage& s) {
  int n = 0;
  for (const auto& row : s.cell)
    for (int c : row) n += c != kWall;
  return n;
}

int layout_difference(const Stage& a, const Stage& b) {
  auto box_of = [](auto&& code) {
    Box box;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (code(x, y) != kWall) {
          box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
        }
    return box;
  };
  const Box ba = box_of([&](int x, int y) { return a.cell[y][x]; });
  int best = INT_MAX;
  for (int t = 0; t < 8; ++t) {
    auto tb = [&](int x, int y) { return transformed(b, t, x, y); };
    const Box bb = box_of(tb);
    const int dx = bb.x0 - ba.x0, dy = bb.y0 - ba.y0;  // b's cell for a's (x, y) is (x + dx, y + dy)
    int differ = 0;
    for (int y = -kSide; y < 2 * kSide && differ < best; ++y)
      for (int x = -kSide; x < 2 * kSide; ++x) {
        const bool in_a = x >= 0 && y >= 0 && x < kSide && y < kSide;
        const int bx = x + dx, by = y + dy;
        const bool in_b = bx >= 0 && by >= 0 && bx < kSide && by < kSide;
        const int ca = in_a ? a.cell[y][x] : kWall, cb = in_b ? tb(bx, by) : kWall;
        differ += ca != cb;
      }
    best = std::min(best, differ);
  }
  return best;
}

std::vector<StageMeasures> measure_stages(const std::vector<Stage>& stages) {
  std::vector<StageMeasures> all(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    const Stage& s = stages[i];
    StageMeasures& m = all[i];
    m.analysis = analyse_stage(s, kRandomPlayers, kRandomActions, kRandomSeed + uint32_t(i));
    m.least = solve_stage(s);
    int counts[128] = {};
    for (char c : m.least.moves) ++counts[static_cast<unsigned char>(c) & 127];
    for (char c : std::string("LRCXZ"))
      if (counts[int(c)] > (m.top_key ? counts[int(m.top_key)] : 0)) m.top_key = c;
    if (!m.least.moves.empty()) m.top_share = double(counts[int(m.top_key)]) / double(m.least.moves.size());
    m.used[0] = counts[int('C')];
    m.used[1] = counts[int('X')];
    m.used[2] = counts[int('Z')];
    // The smallest allowance of each limited kind that still clears (solvability only grows
    // with an allowance, so a binary search finds it).
    for (int k = 0; k < 3; ++k) {
      if (s.turns[k] >= kUnlimited || !m.least.solvable) continue;
      int lo = 0, hi = std::max(0, s.turns[k]);
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (solvable_with(s, k, mid)) hi = mid;
        else lo = mid + 1;
      }
      m.fewest[k] = lo;
    }
  }
  for (size_t i = 0; i < stages.size(); ++i)
    for (size_t j = 0; j < stages.size(); ++j) {
      if (i == j) continue;
      const int differ = layout_difference(stages[i], stages[j]);
      const int open = std::min(open_cells(stages[i]), open_cells(stages[j]));
      StageMeasures& m = all[i];
      const bool closer = m.nearest == 0 || double(differ) / std::max(open, 1) <
                                                double(m.nearest_cells) / std::max(m.nearest_open, 1);
      if (closer) {
        m.nearest = int(j + 1);
        m.nearest_cells = differ;
        m.nearest_open = open;
      }
    }
  return all;
}

std::vector<std::string> quality_faults(const std::vector<Stage>& stages, const std::vector<StageMeasures>& all) {
  std::vector<std::string> faults;
  static const char kKey[3] = {'C', 'X', 'Z'};
  for (size_t i = 0; i < stages.size() && i < all.size(); ++i) {
    const Stage& s = stages[i];
    const StageMeasures& m = all[i];
    const std::string name = "stage " + std::to_string(i + 1) + " (" + s.title + "): ";
    const Analysis& an = m.analysis;
    if (!m.least.solvable) {
      faults.push_back(name + "not solvable");
      continue;
    }
    if (!s.block_start && an.random_clear_rate >= kMaxRandomClearRate)
      faults.push_back(name + "random play clears it " + std::to_string(int(an.random_clear_rate * 100 + 0.5)) + "% of the time");
    const std::string& moves = m.least.moves;
    if (!moves.empty() && moves.find_first_not_of(moves[0]) == std::string::npos)
      faults.push_back(name + "the least solution is one key repeated: " + moves);
    if (an.reachable > 0 && double(an.dead_ends) > kMaxDeadEndShare * double(an.reachable))
      faults.push_back(name + std::to_string(an.dead_ends) + " of " + std::to_string(an.reachable) + " states are dead ends");
    if (s.claims_turns)
      for (int k = 0; k < 3; ++k)
        if (m.fewest[k] >= 0 && m.fewest[k] < s.turns[k])
          faults.push_back(name + "claims its turns are all needed, but " + kKey[k] + std::to_string(m.fewest[k]) +
                           " clears it as well as " + kKey[k] + std::to_string(s.turns[k]));
  }
  for (size_t i = 0; i < stages.size(); ++i)
    for (size_t j = i + 1; j < stages.size(); ++j) {
      const int differ = layout_difference(stages[i], stages[j]);
      const int open = std::min(open_cells(stages[i]), open_cells(stages[j]));
      if (double(differ) < kMinLayoutDifference * open)
        faults.push_back("stages " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " differ in only " +
                         std::to_string(differ) + " of " + std::to_string(open) + " open cells");
    }
  return faults;
}

std::vector<std::string> table_rows(const std::vector<Stage>& stages, const std::vector<StageMeasures>& all) {
  std::vector<std::string> rows = {
      "| # | Stage | Idea | Turns | Least | States | Dead ends | Traps | Random clears | Top key | Turns used | Nearest |",
      "|---|---|---|---|---|---|---|---|---|---|---|---|"};
  static const char kKey[3] = {'C', 'X', 'Z'};
  auto percent = [](long part, long whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", whole > 0 ? 100.0 * double(part) / double(whole) : 0.0);
    return std::string(text);
  };
  auto count = [](int n) { return n >= kUnlimited ? std::string("\u221e") : std::to_string(n); };
  for (size_t i = 0; i < stages.size() && i < all.size(); ++i) {
    const Stage& s = stages[i];
    const StageMeasures& m = all[i];
    const Analysis& an = m.analysis;
    std::string turns, used;
    for (int k = 0; k < 3; ++k) {
      if (s.turns[k] <= 0) continue;
      turns += (turns.empty() ? "" : " ") + std::string(1, kKey[k]) + count(s.turns[k]);
      used += (used.empty() ? "" : " ") + std::string(1, kKey[k]) + std::to_string(m.used[k]) + "/" + count(s.turns[k]);
      if (m.fewest[k] >= 0 && m.fewest[k] < s.turns[k]) used += " (" + std::to_string(m.fewest[k]) + " would do)";
    }
    std::string row = "| " + std::to_string(i + 1) + " | " + s.title + " | " + s.idea + " | " +
                      (turns.empty() ? "\u2013" : turns) + " | " + std::to_string(m.least.actions) + " | " +
                      std::to_string(an.reachable) + " | " + percent(an.dead_ends, an.reachable) + " | " +
                      percent(an.trapping_moves, an.winnable_moves) + " | " +
                      percent(long(an.random_clear_rate * kRandomPlayers + 0.5), kRandomPlayers) + " | " +
                      (m.top_key ? std::string(1, m.top_key) : "-") + " " +
                      percent(long(m.top_share * double(m.least.moves.size()) + 0.5), long(m.least.moves.size())) + " | " +
                      (used.empty() ? "none" : used) + " | " + std::to_string(m.nearest) + " (" +
                      percent(m.nearest_cells, m.nearest_open) + ") |";
    rows.push_back(row);
  }
  return rows;
}

}  // namespace stages
