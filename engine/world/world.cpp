#include "engine/world/world.h"

#include "engine/display/pictures.h"

WorldGlobals world;

namespace {
// Kept whole so a reset never builds a 330 KB temporary on the stack.
const WorldGlobals fresh_world{};

// Bit d: a move in direction code d into a cell of this code is refused.
constexpr int32_t BLOCKED_DIRECTIONS[TILE_CODES] = {0x0, 0xF, 0x0, 0x0, 0x0, 0x3, 0x9, 0xC, 0x6, 0x0};

bool inside_grid(int x, int y) { return x >= 0 && x < GRID_SIZE && y >= 0 && y < GRID_SIZE; }

int32_t clamp_start(int32_t v) { return v < 0 ? 0 : v > INNER_SIZE - 1 ? INNER_SIZE - 1 : v; }
}  // namespace

void reset_world() { world = fresh_world; }

void init_rule_tables() {
  // Steps for s = -1, 0, +1 by orientation; the fall of orientation o has direction code o.
  static const int32_t steps[4][3][2] = {
      {{-1, 0}, {0, 1}, {1, 0}},
      {{0, 1}, {1, 0}, {0, -1}},
      {{1, 0}, {0, -1}, {-1, 0}},
      {{0, -1}, {-1, 0}, {0, 1}},
  };
  for (int o = 0; o < 4; ++o)
    for (int s = 0; s < 3; ++s) {
      world.step_dx[o][s] = steps[o][s][0];
      world.step_dy[o][s] = steps[o][s][1];
    }
  for (auto& row : world.direction_code)
    for (int32_t& code : row) code = 0;
  world.direction_code[1][2] = 0;  // (0, +1)
  world.direction_code[2][1] = 1;  // (+1, 0)
  world.direction_code[1][0] = 2;  // (0, -1)
  world.direction_code[0][1] = 3;  // (-1, 0)
  for (int code = 0; code < TILE_CODES; ++code)
    for (int d = 0; d < 4; ++d) world.passability[code][d] = (BLOCKED_DIRECTIONS[code] >> d) & 1;
  static const int32_t angles[4] = {0, 270, 180, 90};
  for (int o = 0; o < 4; ++o) world.view_angle[o] = angles[o];
}

int load_stage(int n) {
  if (n < 1 || n > MAX_STAGES) return 0;
  world.orientation = 0;
  world.items_left = 0;
  for (int x = 0; x < GRID_SIZE; ++x)
    for (int y = 0; y < GRID_SIZE; ++y) {
      const int32_t code = world.stage_store[n][x][y];
      world.stage_grid[x][y] = code;
      if (code == TILE_ITEM || code == TILE_TURN_ITEM) ++world.items_left;
    }
  for (int k = 0; k < 3; ++k) world.turns_left[k] = world.stage_turns[n][k];
  // A start cell from a hand-made file may lie anywhere; the piece starts in the inner area.
  world.piece_x = clamp_start(world.stage_start_x[n]) + INNER_FIRST;
  world.piece_y = clamp_start(world.stage_start_y[n]) + INNER_FIRST;
  world.anim_frame = 0;
  world.anim_progress = 0;  // a miss in the middle of a move must not shorten the next one
  world.side = 1;
  world.pending_action = PENDING_NONE;
  blit_opaque(240, 0, 2, 0, 60, 80, 100);  // heading of the side panel
  return 1;
}

int32_t cell_code(int x, int y) { return inside_grid(x, y) ? world.stage_grid[x][y] : TILE_WALL; }

void set_cell(int x, int y, int32_t code) {
  if (inside_grid(x, y)) world.stage_grid[x][y] = code;
}

int move_refused(int x, int y, int direction) {
  const int32_t code = cell_code(x, y);
  if (code < 0 || code >= TILE_CODES || direction < 0 || direction > 3) return 1;
  return world.passability[code][direction];
}

int is_hazard(int32_t code) { return code >= TILE_HAZARD && code <= TILE_DIR_LAST ? 1 : 0; }

void turn_hazards(int quarters) {
  for (int x = INNER_FIRST; x <= INNER_LAST; ++x)
    for (int y = INNER_FIRST; y <= INNER_LAST; ++y) {
      int32_t& code = world.stage_grid[x][y];
      if (code >= TILE_DIR_FIRST && code <= TILE_DIR_LAST) code = (code - TILE_DIR_FIRST + quarters) % 4 + TILE_DIR_FIRST;
    }
}
