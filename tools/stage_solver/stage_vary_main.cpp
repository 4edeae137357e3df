// stage-vary: a design aid. Hill-climbs over variations of one stage (cells flipped
// between the codes of a palette, items moved) for a longer least solution with few
// dead ends, and prints the best variation in the source form.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "stage_quality.h"
#include "stage_solver.h"

using namespace stages;

namespace {

struct Score {
  bool ok = false;
  double value = 0;
  int least = 0;
  long dead = 0, reachable = 0;
  bool close = false;  // still nearer than --apart to another stage
  double loose = 99;   // when not ok: how far from tight and from --min-dead (99: other reasons)
};

// Limits a variation must keep, beside those of the shipped set (stage_quality.h).
struct Limits {
  double max_random = 1.01;  // random-play clear rate below this
  double max_dead = 1.01;    // dead-end share at most this
  double min_dead = 0;       // and at least this: some moves must be wrong
  double apart = 0;          // layout difference from every other stage of the set, share of open cells
  int min_least = 0;
  bool tight = false;        // every limited allowance needed: one fewer of any kind does not clear
  std::vector<Stage> others;
};

Score score(const Stage& s, int max_items, double dead_weight, const std::string& need, int max_least,
            bool use_all, const Limits& limits) {
  Score r;
  std::vector<Diagnostic> errs;
  check_stage(s, 1, max_items, errs);
  if (!errs.empty()) return r;
  const bool random = limits.max_random <= 1;
  Analysis an = analyse_stage(s, random ? kRandomPlayers : 0, kRandomActions, kRandomSeed);
  if (an.least < 0 || an.reachable > 2000000 || (max_least > 0 && an.least > max_least) || an.least < limits.min_least)
    return r;
  if (random && an.random_clear_rate >= limits.max_random) return r;
  if (double(an.dead_ends) > limits.max_dead * double(an.reachable)) return r;
  const double dead_share = double(an.dead_ends) / double(an.reachable);
  const double too_few_dead = dead_share < limits.min_dead ? limits.min_dead - dead_share : 0;
  // Too close to another stage: a penalty, so the climb can walk away from it.
  double closeness = 0;
  for (const Stage& o : limits.others) {
    const double open = std::max(1, std::min(open_cells(s), open_cells(o)));
    closeness = std::max(closeness, limits.apart - double(layout_difference(s, o)) / open);
  }
  // Allowances that could be one fewer, and too few wrong moves: penalties the climb walks down.
  {
    double loose = 10 * too_few_dead;
    for (int k = 0; k < 3 && limits.tight; ++k)
      if (s.turns[k] > 0 && s.turns[k] < kUnlimited) {
        Stage fewer = s;
        --fewer.turns[k];
        loose += solve_stage(fewer).solvable;
      }
    if (loose > 0) {
      r.loose = loose;
      return r;
    }
  }
  Solution sol = solve_stage(s);
  if (sol.moves.find_first_not_of(sol.moves[0]) == std::string::npos) return r;  // one key repeated
  for (char c : need)
    if (sol.moves.find(c) == std::string::npos) return r;
  // Every switch on the way: a stage about switches should not leave one unused.
  if (use_all && __builtin_popcountll(replay(s, sol.moves).state.taken) != Rules(s).collectibles()) return r;
  r.ok = true;
  r.least = an.least;
  r.dead = an.dead_ends;
  r.reachable = an.reachable;
  // Distinct decisions count more than long walks: runs of one letter score once.
  int runs = 0;
  for (size_t i = 0; i < sol.moves.size(); ++i) runs += i == 0 || sol.moves[i] != sol.moves[i - 1];
  r.value = runs + 0.05 * an.least - dead_weight * double(an.dead_ends) / double(an.reachable) - 100 * closeness;
  r.close = closeness > 0;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, palette = ".#", need;
  int number = 1, iterations = 3000, max_changes = 12, max_least = 0;
  unsigned seed = 1;
  double dead_weight = 4;
  bool move_items = true, use_all = false;
  Limits limits;
  std::vector<int> apart_from;  // the stages to keep apart from (all others when none given)
  int set_turns[3] = {-1, -1, -1};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--stage") number = std::atoi(next().c_str());
    else if (a == "--palette") palette = next();
    else if (a == "--iterations") iterations = std::atoi(next().c_str());
    else if (a == "--changes") max_changes = std::atoi(next().c_str());
    else if (a == "--seed") seed = unsigned(std::atoi(next().c_str()));
    else if (a == "--dead-weight") dead_weight = std::atof(next().c_str());
    else if (a == "--need") need = next();
    else if (a == "--max-least") max_least = std::atoi(next().c_str());
    else if (a == "--keep-items") move_items = false;
    else if (a == "--use-all") use_all = true;
    else if (a == "--tight") limits.tight = true;
    else if (a == "--max-random") limits.max_random = std::atof(next().c_str());
    else if (a == "--max-dead") limits.max_dead = std::atof(next().c_str());
    else if (a == "--min-dead") limits.min_dead = std::atof(next().c_str());
    else if (a == "--apart") limits.apart = std::atof(next().c_str());
    else if (a == "--apart-from") apart_from.push_back(std::atoi(next().c_str()));
    else if (a == "--min-least") limits.min_least = std::atoi(next().c_str());
    else if (a == "--turns") {
      for (int k = 0; k < 3; ++k) set_turns[k] = std::atoi(next().c_str());
    }
    else path = a;
  }
  StageSet set;
  std::vector<Diagnostic> errors;
  read_stage_file(path, Format::source, set, errors);
  if (number < 1 || number > int(set.stages.size())) {
    std::fprintf(stderr, "stage-vary: no stage %d in %s\n", number, path.c_str());
    return 1;
  }
  const int max_items = set.user ? kUserMaxItems : kGameMaxItems;
  Stage orig = set.stages[number - 1];
  for (int k = 0; k < 3; ++k)
    if (set_turns[k] >= 0) orig.turns[k] = set_turns[k];
  for (int n = 1; n <= int(set.stages.size()); ++n)
    if (n != number && (apart_from.empty() || std::find(apart_from.begin(), apart_from.end(), n) != apart_from.end()))
      limits.others.push_back(set.stages[n - 1]);
  // Cells that may change: the bounding box of the open cells, so the outer walls
  // stay and the area remains closed; the start and its floor stay too.
  int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (orig.cell[y][x] != kWall) {
        x0 = std::min(x0, x); y0 = std::min(y0, y);
        x1 = std::max(x1, x); y1 = std::max(y1, y);
      }
  std::vector<std::pair<int, int>> region;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!(x == orig.start_x && (y == orig.start_y || y == orig.start_y + 1))) region.push_back({x, y});
  if (region.empty()) return 1;
  std::mt19937 rng(seed);
  auto code_of = [](char c) {
    const char* k = ".#*+x5678s";
    for (int i = 0; i < 10; ++i)
      if (k[i] == c) return i;
    return 0;
  };
  auto changes = [&](const Stage& s) {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) n += s.cell[y][x] != orig.cell[y][x];
    return n;
  };
  Stage best = orig, cur = orig;
  Score bs = score(orig, max_items, dead_weight, need, max_least, use_all, limits), cs = bs;
  for (int it = 0; it < iterations; ++it) {
    Stage cand = cur;
    int kinds = move_items ? 2 : 1;
    int k = int(rng() % unsigned(kinds + 1));
    auto [x, y] = region[rng() % region.size()];
    if (k == 2) {
      // move an item to another free cell
      std::vector<std::pair<int, int>> items;
      for (auto [ix, iy] : region)
        if (cand.cell[iy][ix] == kItem || cand.cell[iy][ix] == kTurnItem) items.push_back({ix, iy});
      if (items.empty() || cand.cell[y][x] != kEmpty) continue;
      auto [ix, iy] = items[rng() % items.size()];
      std::swap(cand.cell[y][x], cand.cell[iy][ix]);
    } else {
      int c = cand.cell[y][x];
      if (c == kItem || c == kTurnItem) continue;
      if (!move_items && c != kEmpty && c != kWall) continue;  // the placed hazards and switches stay
      cand.cell[y][x] = code_of(palette[rng() % palette.size()]);
    }
    if (changes(cand) > max_changes) continue;
    Score sc = score(cand, max_items, dead_weight, need, max_least, use_all, limits);
    if (!sc.ok) {
      // Not yet tight or without wrong moves: drift over candidates no further from it.
      if (!cs.ok && sc.loose < 99 && sc.loose <= cs.loose) {
        cur = cand;
        cs = sc;
      }
      continue;
    }
    if (!cs.ok || sc.value >= cs.value || (rng() % 50) == 0) {
      cur = cand;
      cs = sc;
      if (!bs.ok || sc.value > bs.value) {
        best = cand;
        bs = sc;
      }
    }
  }
  std::fprintf(stderr, "best: least %d, dead %ld of %ld, score %.2f, %d changes%s\n", bs.least, bs.dead,
               bs.reachable, bs.value, changes(best), bs.close ? ", still too close to another stage" : "");
  StageSet out;
  out.user = set.user;
  out.stages.push_back(best);
  std::fputs(write_source(out).c_str(), stdout);
  return bs.ok ? 0 : 1;
}
