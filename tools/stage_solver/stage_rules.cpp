// The play rules at rest, and the searches built on them.
#include <array>
#include <deque>
#include <random>
#include <unordered_map>

#include "stage_solver.h"

namespace stages {

namespace {

// Step vectors by orientation: one side (left key), the fall, the other side (right key).
constexpr int kStep[4][3][2] = {
    {{-1, 0}, {0, 1}, {1, 0}},
    {{0, 1}, {1, 0}, {0, -1}},
    {{1, 0}, {0, -1}, {-1, 0}},
    {{0, -1}, {-1, 0}, {0, 1}},
};

int direction_code(int dx, int dy) {
  if (dy > 0) return 0;
  if (dx > 0) return 1;
  if (dy < 0) return 2;
  return 3;
}

// Bit d set: a move in direction code d into a cell of this code is refused.
constexpr unsigned kBlocks[10] = {0, 0xF, 0, 0, 0, 0x3, 0x9, 0xC, 0x6, 0};

// Codes outside 0..9 refuse every move, as in the game.
bool refuses(int code, int dir) {
  return code < 0 || code > 9 || ((kBlocks[code] >> dir) & 1u);
}

bool deadly(int code) { return code >= kHazard && code <= kDir8; }

constexpr int kMaxCollectibles = 38;  // what fits in a packed state key

// Inner-area coordinates run from -kBorder to kSide + kBorder - 1 across the whole grid.
constexpr int kBorder = 10;
constexpr int kGrid = kSide + 2 * kBorder;

uint64_t pack(const PlayState& s) {
  uint64_t k = uint64_t(s.x + kBorder) | uint64_t(s.y + kBorder) << 6 | uint64_t(s.orientation) << 12 |
               uint64_t(s.turns[0]) << 14 | uint64_t(s.turns[1]) << 18 | uint64_t(s.turns[2]) << 22;
  return k | s.taken << 26;
}

PlayState unpack(uint64_t k) {
  PlayState s;
  s.x = int(k & 63) - kBorder;
  s.y = int(k >> 6 & 63) - kBorder;
  s.orientation = int(k >> 12 & 3);
  s.turns[0] = int(k >> 14 & 15);
  s.turns[1] = int(k >> 18 & 15);
  s.turns[2] = int(k >> 22 & 15);
  s.taken = k >> 26;
  return s;
}

constexpr char kActions[5] = {'L', 'R', 'C', 'X', 'Z'};

bool in_area(int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide; }

}  // namespace

Rules::Rules(const Stage& s) {
  for (int gy = 0; gy < kGrid; ++gy)
    for (int gx = 0; gx < kGrid; ++gx) {
      const int x = gx - kBorder, y = gy - kBorder;
      base_[gy][gx] = in_area(x, y) ? s.cell[y][x] : s.outside;
      index_[gy][gx] = -1;
      if (in_area(x, y) && base_[gy][gx] >= kDir5 && base_[gy][gx] <= kDir8) directional_ = true;
    }
  // Switches only change the directional hazards; without any they are plain floor.
  for (int gy = 0; gy < kGrid; ++gy)
    for (int gx = 0; gx < kGrid; ++gx) {
      int c = base_[gy][gx];
      if (c != kItem && c != kTurnItem && !(c == kSwitch && directional_)) continue;
      if (c != kSwitch) ++items_;
      int i = int(collect_x_.size());
      if (i >= kMaxCollectibles) {
        too_many_ = true;
        continue;
      }
      index_[gy][gx] = i;
      collect_x_.push_back(gx - kBorder);
      collect_y_.push_back(gy - kBorder);
      if (c == kItem) item_bits_ |= uint64_t(1) << i;
      if (c == kTurnItem) turn_item_bits_ |= uint64_t(1) << i;
      if (c == kSwitch) switch_bits_ |= uint64_t(1) << i;
    }
  // The game starts a piece from outside the area at the nearest cell of it.
  start_x_ = start_column(s);
  start_y_ = start_row(s);
  for (int k = 0; k < 3; ++k) start_turns_[k] = s.turns[k];
}

PlayState Rules::start() const {
  PlayState p;
  p.x = start_x_;
  p.y = start_y_;
  for (int k = 0; k < 3; ++k)
    p.turns[k] = start_turns_[k] >= kUnlimited ? kUnlimited : (start_turns_[k] < 0 ? 0 : start_turns_[k]);
  return p;
}

// Quarter steps the directional hazards have turned: a half turn per code-3 item,
// a quarter per switch.
int Rules::rotation(uint64_t taken) const {
  return (2 * __builtin_popcountll(taken & turn_item_bits_) + __builtin_popcountll(taken & switch_bits_)) & 3;
}

int Rules::code_at(const PlayState& st, int x, int y) const {
  const int gx = x + kBorder, gy = y + kBorder;
  if (gx < 0 || gy < 0 || gx >= kGrid || gy >= kGrid) return kWall;  // past the grid's edge
  int c = base_[gy][gx];
  int i = index_[gy][gx];
  if (i >= 0 && (st.taken >> i & 1)) return kEmpty;
  if (c == kSwitch && !directional_) return kEmpty;
  // Only the hazards of the area turn.
  if (c >= kDir5 && c <= kDir8 && in_area(x, y)) return ((c - kDir5 + rotation(st.taken)) & 3) + kDir5;
  return c;
}

bool Rules::taken_at(const PlayState& st, int x, int y) const {
  const int gx = x + kBorder, gy = y + kBorder;
  if (gx < 0 || gy < 0 || gx >= kGrid || gy >= kGrid || index_[gy][gx] < 0) return false;
  return (st.taken >> index_[gy][gx]) & 1;
}

// What the game does when a one-cell move into (x, y) has completed.
Outcome Rules::enter(PlayState& st, int x, int y) const {
  st.x = x;
  st.y = y;
  int i = index_[y + kBorder][x + kBorder];
  if (i >= 0 && !(st.taken >> i & 1)) st.taken |= uint64_t(1) << i;
  int left = items_ - __builtin_popcountll(st.taken & (item_bits_ | turn_item_bits_));
  if (left < 1) return Outcome::clear;
  return Outcome::rest;
}

// Past the area the piece falls on through the border to the grid's edge, as in the game.
Outcome Rules::fall(PlayState& st) const {
  for (int guard = 0; guard < 2 * kGrid; ++guard) {
    const int* f = kStep[st.orientation][1];
    int nx = st.x + f[0], ny = st.y + f[1];
    int c = code_at(st, nx, ny);
    if (refuses(c, st.orientation)) return Outcome::rest;
    if (deadly(c)) return Outcome::miss;
    if (enter(st, nx, ny) == Outcome::clear) return Outcome::clear;
  }
  return Outcome::miss;
}

Outcome Rules::apply(PlayState& st, char action) const {
  int kind = -1, side = 0;
  switch (action) {
    case 'L': side = -1; break;
    case 'R': side = 1; break;
    case 'C': kind = 0; break;
    case 'X': kind = 1; break;
    case 'Z': kind = 2; break;
    default: return Outcome::refused;
  }
  if (kind >= 0) {
    if (st.turns[kind] <= 0) return Outcome::refused;
    if (st.turns[kind] < kUnlimited) --st.turns[kind];
    st.orientation = (st.orientation + kind + 1) & 3;
    // A turn itself enters no cell; the fall that follows does.
    return fall(st);
  }
  const int* v = kStep[st.orientation][side + 1];
  int nx = st.x + v[0], ny = st.y + v[1];
  int c = code_at(st, nx, ny);
  if (refuses(c, direction_code(v[0], v[1]))) return Outcome::refused;
  if (deadly(c)) return Outcome::miss;
  if (enter(st, nx, ny) == Outcome::clear) return Outcome::clear;
  return fall(st);
}

Solution solve_stage(const Stage& s) {
  Solution sol;
  Rules rules(s);
  if (rules.too_many_collectibles()) {
    sol.searched = false;
    return sol;
  }
  struct Node {
    uint64_t key;
    int parent;
    char action;
  };
  std::vector<Node> nodes;
  std::unordered_map<uint64_t, int> seen;
  seen.reserve(1 << 12);
  PlayState st = rules.start();
  if (deadly(rules.code_at(st, st.x, st.y))) return sol;
  nodes.push_back({pack(st), -1, 0});
  seen.emplace(nodes[0].key, 0);
  int goal_parent = -1;
  char goal_action = 0;
  for (size_t head = 0; head < nodes.size() && goal_parent < 0; ++head) {
    PlayState cur = unpack(nodes[head].key);
    for (char a : kActions) {
      PlayState nx = cur;
      Outcome o = rules.apply(nx, a);
      if (o == Outcome::clear) {
        goal_parent = int(head);
        goal_action = a;
        break;
      }
      if (o != Outcome::rest) continue;
      uint64_t k = pack(nx);
      if (seen.emplace(k, int(nodes.size())).second) nodes.push_back({k, int(head), a});
    }
  }
  sol.states = long(nodes.size());
  if (goal_parent < 0) return sol;
  std::string path(1, goal_action);
  for (int i = goal_parent; i > 0; i = nodes[i].parent) path += nodes[i].action;
  sol.moves.assign(path.rbegin(), path.rend());
  sol.actions = int(sol.moves.size());
  sol.solvable = true;
  return sol;
}

std::string solution_actions(const Stage& s) { return solve_stage(s).moves; }

Replay replay(const Stage& s, std::string_view actions) {
  Rules rules(s);
  Replay r;
  r.state = rules.start();
  if (deadly(rules.code_at(r.state, r.state.x, r.state.y))) {
    r.last = Outcome::miss;
    return r;
  }
  for (char a : actions) {
    ++r.used;
    Outcome o = rules.apply(r.state, a);
    if (o == Outcome::refused) continue;  // the game ignores the key
    r.last = o;
    if (o != Outcome::rest) return r;
  }
  return r;
}

Analysis analyse_stage(const Stage& s, int players, int actions, uint32_t seed) {
  Analysis an;
  Rules rules(s);
  if (rules.too_many_collectibles()) {
    an.searched = false;
    return an;
  }
  // Where each action leads from each state: a state, or one of these.
  constexpr int kMiss = -1, kClear = -2, kRefused = -3;
  std::vector<uint64_t> keys;
  std::vector<int> depth;
  std::vector<std::array<int, 5>> edges;
  std::unordered_map<uint64_t, int> seen;
  PlayState st = rules.start();
  if (deadly(rules.code_at(st, st.x, st.y))) return an;
  keys.push_back(pack(st));
  depth.push_back(0);
  seen.emplace(keys[0], 0);
  for (size_t head = 0; head < keys.size(); ++head) {
    PlayState cur = unpack(keys[head]);
    std::array<int, 5> out{};
    for (int i = 0; i < 5; ++i) {
      PlayState nx = cur;
      Outcome o = rules.apply(nx, kActions[i]);
      if (o == Outcome::miss) {
        ++an.misses;
        out[i] = kMiss;
      } else if (o == Outcome::clear) {
        out[i] = kClear;
        if (an.least < 0 || depth[head] + 1 < an.least) an.least = depth[head] + 1;
      } else if (o == Outcome::refused) {
        out[i] = kRefused;
      } else {
        auto [it, fresh] = seen.emplace(pack(nx), int(keys.size()));
        if (fresh) {
          keys.push_back(it->first);
          depth.push_back(depth[head] + 1);
        }
        out[i] = it->second;
      }
    }
    edges.push_back(out);
  }
  an.reachable = long(keys.size());
  // Winnable states: those from which a clear can be reached, found backwards from the clears.
  std::vector<std::vector<int>> back(keys.size());
  std::vector<char> good(keys.size(), 0);
  std::deque<int> q;
  for (size_t i = 0; i < keys.size(); ++i)
    for (int t : edges[i]) {
      if (t >= 0) back[size_t(t)].push_back(int(i));
      if (t == kClear && !good[i]) {
        good[i] = 1;
        q.push_back(int(i));
      }
    }
  while (!q.empty()) {
    int i = q.front();
    q.pop_front();
    for (int p : back[size_t(i)])
      if (!good[size_t(p)]) {
        good[size_t(p)] = 1;
        q.push_back(p);
      }
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!good[i]) {
      ++an.dead_ends;
      continue;
    }
    for (int t : edges[i]) {
      if (t == kRefused) continue;
      ++an.winnable_moves;
      if (t == kMiss) ++an.missing_moves;
      if (t >= 0 && !good[size_t(t)]) ++an.trapping_moves;
    }
  }
  // Random players: each presses, uniformly, one of the keys the game takes at that moment,
  // starts again after a miss (or with Q when no key does anything), and stops at the clear.
  std::mt19937 rng(seed);
  int cleared = 0;
  for (int p = 0; p < players; ++p) {
    int at = 0;
    for (int n = 0; n < actions; ++n) {
      int options[5], count = 0;
      for (int t : edges[size_t(at)])
        if (t != kRefused) options[count++] = t;
      if (count == 0) {
        at = 0;
        continue;
      }
      const int t = options[rng() % unsigned(count)];
      if (t == kClear) {
        ++cleared;
        break;
      }
      at = t == kMiss ? 0 : t;
    }
  }
  an.random_clear_rate = players > 0 ? double(cleared) / players : 0;
  return an;
}

}  // namespace stages
