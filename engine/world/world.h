// The world of the turning maze: the stage grid, the stage store it is loaded from, the
// counters of the attempt in progress and the rule tables that play consults.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int GRID_SIZE = 40;               // the grid is GRID_SIZE x GRID_SIZE cells
constexpr int INNER_FIRST = 10;             // stages use cells 10..29 in each axis
constexpr int INNER_SIZE = 20;
constexpr int INNER_LAST = INNER_FIRST + INNER_SIZE - 1;
constexpr int MAX_STAGES = 50;              // the store holds stages 1..MAX_STAGES
constexpr int TILE_CODES = 10;              // codes 0..9; any other code acts as a wall
constexpr int UNLIMITED_TURNS = 10;         // an allowance this high is never used up

enum TileCode : int32_t {
  TILE_EMPTY = 0, TILE_WALL = 1, TILE_ITEM = 2, TILE_TURN_ITEM = 3, TILE_HAZARD = 4,
  TILE_DIR_FIRST = 5, TILE_DIR_LAST = 8, TILE_SWITCH = 9,
};

enum PendingAction : int32_t { PENDING_NONE = 0, PENDING_MOVED = 1, PENDING_TURNED = 2 };

struct WorldGlobals {
  // Stages: [stage][x][y], stage 0 unused.
  int32_t stage_grid[GRID_SIZE][GRID_SIZE] = {};  // the stage being played, [x][y]
  int32_t stage_store[MAX_STAGES + 1][GRID_SIZE][GRID_SIZE] = {};  // every stage as read
  int32_t stage_start_x[MAX_STAGES + 1] = {}, stage_start_y[MAX_STAGES + 1] = {};  // 0..19 in the inner area
  int32_t stage_turns[MAX_STAGES + 1][3] = {};  // each stage's allowance of the three turns
  int32_t stage_count = MAX_STAGES;  // stages the program holds (50 for the game, 10 for the editor)

  // The attempt in progress.
  int32_t piece_x = 0, piece_y = 0;  // the piece's cell in the grid
  int32_t orientation = 0;           // the stage's down direction, 0..3 (also the view angle's index)
  int32_t turns_left[3] = {};        // quarter, half, other quarter turns left (10: never used up)
  int32_t items_left = 0;            // items (codes 2 and 3) still in the grid
  int32_t stage_number = 0;          // the stage being played
  int32_t side = 1;                  // last sideways step, -1 or +1: the way the piece faces
  int32_t pending_action = PENDING_NONE;  // what the last move or turn left to evaluate
  int32_t action_code = 0;  // the running turn's amount (1..3) or the running move's direction (0..3)
  double anim_progress = 0;          // pixels (moves) or degrees (turns) of the running animation
  int32_t anim_frame = 0;            // walking frame of the piece sprite

  // Menu switches.
  int32_t sound_off = 0;  // 1: the menu's SOUND line turned the effects off
  int32_t light = 0;      // 1: the menu's LIGHT line chose the lighter view

  // Rule tables (init_rule_tables): steps by [orientation][s + 1] for s = -1, 0 (fall), +1;
  // direction codes by [dx + 1][dy + 1]; passability by [code][direction], 1 = refused.
  int32_t step_dx[4][3] = {}, step_dy[4][3] = {};
  int32_t direction_code[3][3] = {};        // direction code of a step, by [dx + 1][dy + 1]
  int32_t passability[TILE_CODES][4] = {};  // 1: a move in that direction into that code is refused
  int32_t view_angle[4] = {};               // degrees the view is drawn at, by orientation
};
extern WorldGlobals world;

// Tests: everything of the world back to its state at load.
void reset_world();
// Set-up of both programs, before anything else: the step, direction, passability and angle tables.
void init_rule_tables();
// Start of every attempt: stage n into the grid, counters reset, panel heading drawn.
// 0 (nothing changed) for a number outside the store (1..MAX_STAGES).
int load_stage(int n);

// The code of grid cell (x, y); a cell outside the grid reads as a wall.
int32_t cell_code(int x, int y);
// Sets grid cell (x, y); outside the grid nothing happens.
void set_cell(int x, int y, int32_t code);
// 1 when a move in direction `direction` (0..3) into cell (x, y) is refused. Codes outside
// 0..9 and cells outside the grid refuse every move.
int move_refused(int x, int y, int direction);
// 1 for the codes that lose the attempt when entered or stood on (4..8).
int is_hazard(int32_t code);
// Every directional hazard of the inner area turns by `quarters` (1: 5 to 6 ... 8 to 5; 2: 5 and 7 swap).
void turn_hazards(int quarters);
