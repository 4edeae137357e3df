// The play rules at rest, and the findings of a stage.
#include "engine/solver/stage_rules.h"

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
bool refuses(int code, int dir) { return code < 0 || code > 9 || ((kBlocks[code] >> dir) & 1u); }

bool deadly(int code) { return code >= kHazard && code <= kDir8; }

// Inner-area coordinates run from -kBorder to kSide + kBorder - 1 across the whole grid.
constexpr int kBorder = 10;
constexpr int kGrid = kSide + 2 * kBorder;

bool in_area(int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide; }

}  // namespace

uint64_t pack_state(const PlayState& s) {
  uint64_t k = uint64_t(s.x + kBorder) | uint64_t(s.y + kBorder) << 6 | uint64_t(s.orientation) << 12 |
               uint64_t(s.turns[0]) << 14 | uint64_t(s.turns[1]) << 18 | uint64_t(s.turns[2]) << 22;
  return k | s.taken << 26;
}

PlayState unpack_state(uint64_t k) {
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
      const int i = collectibles_;
      if (i >= kMaxCollectibles) {
        too_many_ = true;
        continue;
      }
      index_[gy][gx] = i;
      ++collectibles_;
      if (c == kItem) item_bits_ |= uint64_t(1) << i;
      if (c == kTurnItem) turn_item_bits_ |= uint64_t(1) << i;
      if (c == kSwitch) switch_bits_ |= uint64_t(1) << i;
    }
  // The game starts a piece from outside the area at the nearest cell of it.
  start_x_ = start_column(s);
  start_y_ = start_row(s);
  for (int k = 0; k < 3; ++k) start_turns_[k] = s.turns[k];
}

bool Rules::starts_on_hazard() const { return deadly(code_at(start(), start_x_, start_y_)); }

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
    case 'L':
      side = -1;
      break;
    case 'R':
      side = 1;
      break;
    case 'C':
      kind = 0;
      break;
    case 'X':
      kind = 1;
      break;
    case 'Z':
      kind = 2;
      break;
    default:
      return Outcome::refused;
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

int start_column(const Stage& s) { return s.start_x < 0 ? 0 : s.start_x > kSide - 1 ? kSide - 1 : s.start_x; }
int start_row(const Stage& s) { return s.start_y < 0 ? 0 : s.start_y > kSide - 1 ? kSide - 1 : s.start_y; }

int stage_findings(const Stage& s, int max_items, StageFinding (&out)[kMaxFindings]) {
  int n = 0;
  auto add = [&](Finding kind, int row, int col) -> StageFinding& {
    StageFinding& f = out[n++];
    f = StageFinding{};
    f.kind = kind;
    f.row = row;
    f.col = col;
    return f;
  };
  for (int k = 0; k < 3; ++k) {
    if (s.turns[k] > kUnlimited) {
      StageFinding& f = add(Finding::turns_above_unlimited, -1, -1);
      f.key = k;
      f.value = s.turns[k];
    }
    if (s.turns[k] < 0) {
      StageFinding& f = add(Finding::turns_below_zero, -1, -1);
      f.key = k;
      f.value = s.turns[k];
    }
  }
  int items = 0, odd_codes = 0, odd_row = -1, odd_col = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int c = s.cell[y][x];
      if ((c < 0 || c > 9) && odd_codes++ == 0) {
        odd_row = y;
        odd_col = x;
      }
      if (c == kItem || c == kTurnItem) ++items;
    }
  if (odd_codes) {
    StageFinding& f = add(Finding::unknown_code, odd_row, odd_col);
    f.value = s.cell[odd_row][odd_col];
    f.count = odd_codes;
  }
  if (items > max_items) {
    StageFinding& f = add(Finding::too_many_items, -1, -1);
    f.value = items;
    f.count = max_items;
  }
  const int sx = start_column(s), sy = start_row(s);
  if (sx != s.start_x || sy != s.start_y) {
    StageFinding& f = add(Finding::start_outside, sy, sx);
    f.value = s.start_x;
    f.count = s.start_y;
  }
  const int sc = s.cell[sy][sx];
  if (sc == kWall || sc < 0 || sc > 9) add(Finding::start_in_wall, sy, sx);
  if (deadly(sc)) {
    add(Finding::start_on_hazard, sy, sx);
    return n;
  }
  if (s.outside == kWall) return n;  // walls all round the area: nothing can leave it
  // The piece only ever rests on or passes through cells of code 0, 2, 3 and 9; where their
  // region round the start touches the edge of the area, the piece can leave it.
  bool seen[kSide][kSide] = {};
  int qx[kSide * kSide], qy[kSide * kSide];
  int head = 0, tail = 0;
  qx[tail] = sx;
  qy[tail++] = sy;
  seen[sy][sx] = true;
  while (head < tail) {
    const int x = qx[head], y = qy[head++];
    if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) {
      add(Finding::can_leave_area, y, x);
      return n;
    }
    static const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    for (int d = 0; d < 4; ++d) {
      const int nx = x + dx[d], ny = y + dy[d];
      if (seen[ny][nx]) continue;
      const int c = s.cell[ny][nx];
      if (c == kEmpty || c == kItem || c == kTurnItem || c == kSwitch) {
        seen[ny][nx] = true;
        qx[tail] = nx;
        qy[tail++] = ny;
      }
    }
  }
  return n;
}

}  // namespace stages
