#include "second_rules.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <unordered_map>

namespace second {

namespace {

bool inside(int x, int y) { return x >= 0 && x < COLUMNS && y >= 0 && y < ROWS; }
bool deadly(int code) { return code == SPIKES_UP || code == SPIKES_DOWN || code == SPIKES_BOTH; }
bool is_star(int code) { return code == YELLOW || code == GREEN; }

// What holds a character falling in direction `fall` when `code` is the next cell.
bool holds(int code, int fall) {
  return code == WALL || (fall > 0 && code == SPIKES_DOWN) || (fall < 0 && code == SPIKES_UP);
}

uint64_t pack(const Rest& r) {
  return uint64_t(r.x) | uint64_t(r.y) << 4 | uint64_t(r.fall > 0) << 8 | uint64_t(r.wasted) << 9 |
         r.taken << 10;
}

}  // namespace

Model::Model(const v2::StageFile& file) : start_x_(file.ChX), start_y_(file.ChY) {
  for (auto& column : star_)
    for (int& s : column) s = -1;
  for (int y = 1; y < ROWS; ++y)
    for (int x = 1; x < COLUMNS; ++x) {
      int c = file.tile(x, y);
      base_[x][y] = c;
      if (is_star(c)) {
        int i = int(star_x_.size());
        star_x_.push_back(x);
        star_y_.push_back(y);
        if (i < MAX_STARS) {
          star_[x][y] = i;
          all_bits_ |= uint64_t(1) << i;
          if (c == YELLOW) yellow_bits_ |= uint64_t(1) << i;
        }
      }
    }
}

Rest Model::start() const {
  Rest r;
  r.x = start_x_;
  r.y = start_y_;
  return r;
}

bool Model::yellow_parity(const Rest& r) const { return __builtin_popcountll(r.taken & yellow_bits_) & 1; }

int Model::code(const Rest& r, int x, int y) const {
  if (!inside(x, y)) return -1;
  int c = base_[x][y];
  if (star_[x][y] >= 0 && (r.taken >> star_[x][y] & 1)) return EMPTY;
  if (yellow_parity(r)) {
    if (c == SPIKES_UP) return SPIKES_DOWN;
    if (c == SPIKES_DOWN) return SPIKES_UP;
  }
  return c;
}

// Resolves the cell the character stands in (unless it was just restarted) and falls on
// until something holds it.
Outcome Model::settle(Rest& r, bool resolve_first, Cell* outside, Cell* died_again) const {
  const bool after_death = !resolve_first;
  for (;;) {
    if (resolve_first) {
      int c = code(r, r.x, r.y);
      if (deadly(c)) {
        if (after_death) {
          // A second death in the same walk: the character waits at the start.
          if (died_again) *died_again = {r.x, r.y};
          r = start();
          return Outcome::miss;
        }
        return restart(r, outside, died_again);
      }
      if (is_star(c)) {
        r.taken |= uint64_t(1) << star_[r.x][r.y];
        if (r.taken == all_bits_) return Outcome::clear;
      }
    }
    resolve_first = true;
    int below = r.y + r.fall;
    if (!inside(r.x, below)) {
      if (outside) *outside = {r.x, below};
      return Outcome::leaves_grid;
    }
    if (holds(code(r, r.x, below), r.fall)) return Outcome::rest;
    r.y = below;
  }
}

// After a death the stage is loaded again and the walk goes on from the start cell with
// its fall test.
Outcome Model::restart(Rest& r, Cell* outside, Cell* died_again) const {
  r = start();
  Outcome o = settle(r, false, outside, died_again);
  return o == Outcome::rest ? Outcome::miss : o;
}

Outcome Model::apply(Rest& r, char key, Cell* outside) const {
  if (r.wasted) {
    r.wasted = false;
    return Outcome::rest;
  }
  if (key == 'T') {
    r.fall = -r.fall;
    return settle(r, true, outside, nullptr);
  }
  int next = r.x + (key == 'R' ? 1 : -1);
  if (!inside(next, r.y)) {
    if (outside) *outside = {next, r.y};
    return Outcome::leaves_grid;
  }
  if (code(r, next, r.y) != WALL) r.x = next;
  return settle(r, true, outside, nullptr);
}

std::vector<std::string> Model::problems() const {
  std::vector<std::string> out;
  auto cell = [](int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
  if (start_x_ < 1 || start_x_ >= COLUMNS || start_y_ < 1 || start_y_ >= ROWS) {
    out.push_back("the start " + cell(start_x_, start_y_) + " is outside columns 1..10, rows 1..8");
    return out;
  }
  int c = base_[start_x_][start_y_];
  if (c == WALL) out.push_back("the start " + cell(start_x_, start_y_) + " is on a wall");
  if (deadly(c)) out.push_back("the start " + cell(start_x_, start_y_) + " is on spikes");
  if (star_x_.empty()) out.push_back("no stars: the stage can never be cleared");
  if (stars() > MAX_STARS)
    out.push_back(std::to_string(stars()) + " stars, more than the " + std::to_string(MAX_STARS) +
                  " the search can follow");
  if (!out.empty()) return out;
  Rest r;
  Cell where, spikes{-1, -1};
  Outcome o = restart(r, &where, &spikes);
  if (spikes.x >= 0) {
    out.push_back("the restart at " + cell(start_x_, start_y_) + " falls into spikes at " +
                  cell(spikes.x, spikes.y));
  } else if (o == Outcome::leaves_grid) {
    out.push_back("the restart at " + cell(start_x_, start_y_) + " falls out of the grid at " +
                  cell(where.x, where.y));
  }
  return out;
}

bool Model::start_stands() const {
  Rest r = start();
  int below = r.y + 1;
  return inside(r.x, below) && holds(code(r, r.x, below), 1);
}

namespace {

constexpr int CLEARS = -1, LEAKS = -2;

struct Explored {
  std::vector<Rest> states;
  std::vector<int> parent;
  std::vector<char> key;
  std::vector<std::vector<int>> back;  // edges that neither miss nor clear, reversed
  std::vector<char> clears;            // some key clears from this state
  std::vector<int> next;               // per state and key: the state it leads to, CLEARS or LEAKS
  std::vector<char> missed;            // per state and key: it led there through a miss
  int least_from = -1;                 // state whose key `least_key` clears first
  char least_key = 0;
  bool too_large = false;
  bool leaves = false;
  int leak_from = -1;
  char leak_key = 0;
  Cell outside;
};

Explored explore(const Model& model, bool keep_graph) {
  Explored e;
  std::unordered_map<uint64_t, int> seen;
  auto add = [&](const Rest& r, int parent, char key) {
    auto [it, fresh] = seen.emplace(pack(r), int(e.states.size()));
    if (fresh) {
      e.states.push_back(r);
      e.parent.push_back(parent);
      e.key.push_back(key);
      if (keep_graph) e.back.emplace_back();
      e.clears.push_back(0);
    }
    return it->second;
  };
  add(model.start(), -1, 0);
  for (size_t head = 0; head < e.states.size(); ++head) {
    if (long(e.states.size()) > MAX_STATES) {
      e.too_large = true;
      break;
    }
    for (char key : KEYS) {
      Rest r = e.states[head];
      Cell out;
      Outcome o = model.apply(r, key, &out);
      if (keep_graph) {
        e.next.push_back(o == Outcome::clear ? CLEARS : LEAKS);
        e.missed.push_back(o == Outcome::miss);
      }
      if (o == Outcome::leaves_grid) {
        if (!e.leaves) {
          e.leaves = true;
          e.leak_from = int(head);
          e.leak_key = key;
          e.outside = out;
        }
        continue;
      }
      if (o == Outcome::clear) {
        e.clears[head] = 1;
        if (e.least_from < 0) {
          e.least_from = int(head);
          e.least_key = key;
        }
        continue;
      }
      int to = add(r, int(head), key);
      if (keep_graph) e.next.back() = to;
      if (keep_graph && o == Outcome::rest) e.back[to].push_back(int(head));
    }
  }
  return e;
}

std::string path_to(const Explored& e, int state, char last) {
  std::string keys(1, last);
  for (int s = state; e.parent[s] >= 0; s = e.parent[s]) keys.insert(keys.begin(), e.key[s]);
  return keys;
}

}  // namespace

Replay replay(const Model& model, std::string_view keys) {
  Replay out;
  out.state = model.start();
  for (char key : keys) {
    ++out.used;
    out.last = model.apply(out.state, key);
    if (out.last != Outcome::rest) break;
  }
  return out;
}

Solution solve(const Model& model) {
  Solution sol;
  if (!model.problems().empty()) return sol;
  Explored e = explore(model, false);
  sol.states = long(e.states.size());
  if (e.too_large) return sol;
  sol.searched = true;
  if (e.leaves) {
    sol.leaves_grid = true;
    sol.outside = e.outside;
    sol.to_outside = path_to(e, e.leak_from, e.leak_key);
  }
  if (e.least_from >= 0) {
    sol.solvable = true;
    sol.keys = path_to(e, e.least_from, e.least_key);
    // A wasted key can be any key: show the one that follows, so the player just holds it.
    Rest r = model.start();
    for (size_t i = 0; i + 1 < sol.keys.size(); ++i) {
      if (r.wasted) sol.keys[i] = sol.keys[i + 1];
      model.apply(r, sol.keys[i]);
    }
  }
  return sol;
}

Analysis analyse(const Model& model, const Solution& solution, int budget) {
  Analysis an;
  if (!solution.searched) return an;
  Explored e = explore(model, true);
  const size_t n = e.states.size();
  an.reachable = long(n);
  std::vector<char> good(n, 0);
  std::deque<int> queue;
  for (size_t i = 0; i < n; ++i)
    if (e.clears[i]) {
      good[i] = 1;
      queue.push_back(int(i));
    }
  while (!queue.empty()) {
    int i = queue.front();
    queue.pop_front();
    for (int p : e.back[i])
      if (!good[p]) {
        good[p] = 1;
        queue.push_back(p);
      }
  }
  for (char g : good) an.dead_ends += !g;

  // Dead ends from which a star can still be taken without a miss: a wrong move into one
  // lets play go on as if nothing were lost.
  std::vector<char> star_ahead(n, 0);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      int to = e.next[i * 3 + k];
      if (!good[i] && to >= 0 && !e.missed[i * 3 + k] && e.states[to].taken != e.states[i].taken && !star_ahead[i]) {
        star_ahead[i] = 1;
        queue.push_back(int(i));
      }
    }
  while (!queue.empty()) {
    int i = queue.front();
    queue.pop_front();
    for (int p : e.back[i])
      if (!good[p] && !star_ahead[p]) {
        star_ahead[p] = 1;
        queue.push_back(p);
      }
  }
  auto wrong = [&](size_t i, int k) {
    int to = e.next[i * 3 + k];
    return good[i] && to >= 0 && !e.missed[i * 3 + k] && !good[to];
  };
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      if (wrong(i, k)) {
        ++an.wrong_moves;
        an.late_wrong_moves += star_ahead[e.next[i * 3 + k]];
      }
  if (solution.solvable) {
    Rest r = model.start();
    std::unordered_map<uint64_t, int> index;
    for (size_t i = 0; i < n; ++i) index.emplace(pack(e.states[i]), int(i));
    for (size_t j = 0; j < solution.keys.size(); ++j) {
      const char key = solution.keys[j];
      auto it = index.find(pack(r));
      if (it == index.end()) break;
      size_t i = size_t(it->second);
      bool loses = false, trap = false;
      for (int k = 0; k < 3; ++k) {
        int to = e.next[i * 3 + k];
        if (wrong(i, k) && an.first_trap.empty()) an.first_trap = solution.keys.substr(0, j) + "+" + KEYS[k];
        trap = trap || wrong(i, k);
        loses = loses || (to >= 0 && (e.missed[i * 3 + k] || !good[to]));
      }
      an.decisions += loses;
      an.trap_points += trap;
      if (model.apply(r, key) != Outcome::rest) break;
    }
  }

  // The chance of each resting state after every key; what clears leaves the play.
  std::vector<double> now(n, 0), after(n, 0);
  now[0] = 1;
  double cleared = 0;
  for (int key = 1; key <= budget; ++key) {
    std::fill(after.begin(), after.end(), 0.0);
    for (size_t i = 0; i < n; ++i) {
      if (now[i] == 0) continue;
      for (int k = 0; k < 3; ++k) {
        int to = e.next[i * 3 + k];
        if (to >= 0) after[to] += now[i] / 3;
        else if (to == CLEARS) cleared += now[i] / 3;
      }
    }
    now.swap(after);
    if (an.random_half == 0 && cleared >= 0.5) an.random_half = key;
  }
  an.random_clears = cleared;
  an.one_key = !solution.keys.empty() && solution.keys.find_first_not_of(solution.keys[0]) == std::string::npos;
  return an;
}

int cells_apart(const v2::StageFile& a, const v2::StageFile& b) {
  int n = 0;
  for (int y = 0; y < v2::STAGE_FILE_ROWS; ++y)
    for (int x = 0; x < v2::STAGE_FILE_COLUMNS; ++x) n += a.tiles[y][x] != b.tiles[y][x];
  return n + (a.ChX != b.ChX || a.ChY != b.ChY);
}

v2::StageFile turned(const v2::StageFile& f, Turn turn) {
  const bool mirror = turn == Turn::mirror || turn == Turn::both;
  const bool flip = turn == Turn::flip || turn == Turn::both;
  v2::StageFile out = f;
  for (int y = 0; y < v2::STAGE_FILE_ROWS; ++y)
    for (int x = 0; x < v2::STAGE_FILE_COLUMNS; ++x) {
      int16_t c = f.tiles[flip ? v2::STAGE_FILE_ROWS - 1 - y : y][mirror ? v2::STAGE_FILE_COLUMNS - 1 - x : x];
      if (flip && (c == SPIKES_UP || c == SPIKES_DOWN)) c = int16_t(c == SPIKES_UP ? SPIKES_DOWN : SPIKES_UP);
      out.tiles[y][x] = c;
    }
  if (mirror) out.ChX = int16_t(v2::STAGE_FILE_COLUMNS + 1 - f.ChX);
  if (flip) out.ChY = int16_t(v2::STAGE_FILE_ROWS + 1 - f.ChY);
  return out;
}

int cells_apart_turned(const v2::StageFile& a, const v2::StageFile& b) {
  int least = cells_apart(a, b);
  for (Turn t : {Turn::mirror, Turn::flip, Turn::both}) least = std::min(least, cells_apart(a, turned(b, t)));
  return least;
}

std::vector<int> below_running_median(const std::vector<double>& values, int window, double slack) {
  std::vector<int> out;
  for (size_t n = 1; n < values.size(); ++n) {
    std::vector<double> before(values.begin() + long(n > size_t(window) ? n - size_t(window) : 0),
                               values.begin() + long(n));
    std::sort(before.begin(), before.end());
    const size_t m = before.size();
    double median = m % 2 ? before[m / 2] : (before[m / 2 - 1] + before[m / 2]) / 2;
    if (values[n] < median - slack) out.push_back(int(n + 1));
  }
  return out;
}

double rarity(double random_clears) { return -std::log10(std::max(random_clears, 1e-15)); }

double rank_correlation(const std::vector<double>& values) {
  const size_t n = values.size();
  if (n < 2) return 0;
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  std::vector<double> rank(n);
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && values[order[j + 1]] == values[order[i]]) ++j;
    for (size_t k = i; k <= j; ++k) rank[order[k]] = (double(i) + double(j)) / 2 + 1;
    i = j + 1;
  }
  // Pearson's correlation of the ranks with 1..n.
  double mean = (double(n) + 1) / 2, sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < n; ++i) {
    double dx = double(i + 1) - mean, dy = rank[i] - mean;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  return syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

}  // namespace second
