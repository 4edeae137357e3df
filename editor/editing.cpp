#include "editor/editor.h"
#include "editor/verdict.h"
#include "engine/core/core.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "platform/keys.h"

namespace {
constexpr double STAGE_KEY_DELAY = 0.25;  // F1, F2 and Shift
constexpr double BLOCK_KEY_DELAY = 0.2;   // F5, C, X and Z
constexpr double CURSOR_KEY_DELAY = 0.1;  // the arrows

// Cell (x, y) of the stage being edited; cells outside the grid are never touched.
int32_t* stage_cell(int s, int64_t x, int64_t y) {
  if (s < 1 || s > MAX_STAGES || x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE) return nullptr;
  return &world.stage_store[s][x][y];
}

int32_t* cursor_cell() { return stage_cell(world.stage_number, editor.editor_cursor_x, editor.editor_cursor_y); }

// A key that repeats: it acts only when the shared delay has run out, and then starts it again
// (a zero delay leaves it as it is).
bool repeating_key(int virtual_key, double delay) {
  if (editor.editor_cooldown > 0 || !key_is_down(virtual_key)) return false;
  if (delay > 0) editor.editor_cooldown = delay;
  return true;
}

// C, X and Z count up to 10 and wrap to 0.
int32_t next_count(int32_t n) { return n >= UNLIMITED_TURNS ? 0 : n + 1; }

void turn_blocks(int s) {
  for (int x = INNER_FIRST; x <= INNER_LAST; ++x)
    for (int y = INNER_FIRST; y <= INNER_LAST; ++y) {
      int32_t& code = world.stage_store[s][x][y];
      if (code >= TILE_DIR_FIRST && code <= TILE_DIR_LAST) code = (code - 4) % 4 + TILE_DIR_FIRST;
    }
}

// Before saving: every stage's start cell is empty and stands on a floor.
void clean_up_starts() {
  for (int s = 1; s <= EDITOR_STAGES; ++s)
    clean_up_start(world.stage_store[s], int64_t{world.stage_start_x[s]} + INNER_FIRST,
                   int64_t{world.stage_start_y[s]} + INNER_FIRST);
}

void save_and_leave() {
  clean_up_starts();
  if (write_user_stages()) {
    editor.save_failed = 0;
    shell.game_state = STATE_MENU;
  } else {
    editor.save_failed = 1;  // every edit stays; the notice shows and F6 can be tried again
  }
}
}  // namespace

void clean_up_start(int32_t (&grid)[GRID_SIZE][GRID_SIZE], int64_t x, int64_t y) {
  auto cell = [&](int64_t cx, int64_t cy) {
    return cx >= 0 && cx < GRID_SIZE && cy >= 0 && cy < GRID_SIZE ? &grid[cx][cy] : nullptr;
  };
  if (int32_t* start = cell(x, y)) *start = TILE_EMPTY;
  if (int32_t* floor = cell(x, y + 1))
    if (*floor != TILE_WALL && *floor != TILE_DIR_FIRST && *floor != TILE_DIR_FIRST + 1) *floor = TILE_WALL;
}

void new_stage(int s) {
  if (s < 1 || s > MAX_STAGES) return;
  for (int x = INNER_FIRST; x <= INNER_LAST; ++x)
    for (int y = INNER_FIRST; y <= INNER_LAST; ++y) world.stage_store[s][x][y] = TILE_EMPTY;
  world.stage_turns[s][0] = 0;
  world.stage_turns[s][1] = UNLIMITED_TURNS;
  world.stage_turns[s][2] = 0;
  world.stage_start_x[s] = world.stage_start_y[s] = 10;
}

int count_item_tiles() {
  const int s = world.stage_number;
  if (s < 1 || s > MAX_STAGES) return 0;
  int n = 0;
  for (int x = INNER_FIRST; x <= INNER_LAST; ++x)
    for (int y = INNER_FIRST; y <= INNER_LAST; ++y) {
      const int32_t code = world.stage_store[s][x][y];
      n += code == TILE_ITEM || code == TILE_TURN_ITEM;
    }
  return n;
}

void edit_stage() {
  using namespace platform;
  if (world.stage_number < 1 || world.stage_number > EDITOR_STAGES) world.stage_number = 1;
  int32_t& s = world.stage_number;
  bool placed = false;

  // In this order: a key that acts can start the delay that stops a later one.
  if (repeating_key(VK_F1, STAGE_KEY_DELAY)) s = s - 1 < 1 ? EDITOR_STAGES : s - 1;
  if (repeating_key(VK_F2, STAGE_KEY_DELAY)) s = s + 1 > EDITOR_STAGES ? 1 : s + 1;
  if (repeating_key(VK_SHIFT, STAGE_KEY_DELAY))
    editor.selected_tile = editor.selected_tile + 1 >= EDITOR_TILE_CODES ? 0 : editor.selected_tile + 1;
  if (repeating_key(VK_F3, 0)) new_stage(s);
  if (key_is_down(VK_F4)) {
    world.stage_start_x[s] = editor.editor_cursor_x - INNER_FIRST;
    world.stage_start_y[s] = editor.editor_cursor_y - INNER_FIRST;
    if (int32_t* cell = cursor_cell()) *cell = TILE_EMPTY;
  }
  if (repeating_key(VK_F5, BLOCK_KEY_DELAY)) turn_blocks(s);
  // After a failed write F6 tries again on its next press, not on every frame it stays down.
  const bool save_key = key_is_down(VK_F6);
  if (save_key && !editor.retry_held) save_and_leave();
  editor.retry_held = save_key && editor.save_failed;
  if (key_is_down(VK_F7)) shell.game_state = STATE_MENU;
  static const int turn_keys[3] = {'C', 'X', 'Z'};
  for (int k = 0; k < 3; ++k)
    if (repeating_key(turn_keys[k], BLOCK_KEY_DELAY)) world.stage_turns[s][k] = next_count(world.stage_turns[s][k]);
  if (editor.editor_cursor_y > INNER_FIRST && repeating_key(VK_UP, CURSOR_KEY_DELAY)) editor.editor_cursor_y -= 1;
  if (editor.editor_cursor_y < INNER_LAST && repeating_key(VK_DOWN, CURSOR_KEY_DELAY)) editor.editor_cursor_y += 1;
  if (editor.editor_cursor_x < INNER_LAST && repeating_key(VK_RIGHT, CURSOR_KEY_DELAY)) editor.editor_cursor_x += 1;
  if (editor.editor_cursor_x > INNER_FIRST && repeating_key(VK_LEFT, CURSOR_KEY_DELAY)) editor.editor_cursor_x -= 1;
  // A press of Space that chose STAGE EDIT and outlasts the opening is not a placement.
  if (!key_is_down(VK_SPACE)) editor.space_held_over = 0;
  if (key_is_down(VK_SPACE) && !editor.space_held_over) {
    if (int32_t* cell = cursor_cell()) *cell = editor.selected_tile;
    placed = true;
  }
  // The main keyboard's digits only: the keypad's have codes of their own.
  for (int digit = 0; digit <= 9; ++digit)
    if (key_is_down('0' + digit)) {
      if (int32_t* cell = cursor_cell()) *cell = digit;
      if (digit == TILE_ITEM || digit == TILE_TURN_ITEM) placed = true;
    }

  advance_verdict();
  draw_editor_screen();
  // The placement that made a tenth item is undone after it was shown for one frame.
  if (placed && count_item_tiles() > EDITOR_ITEM_LIMIT)
    if (int32_t* cell = cursor_cell()) *cell = TILE_EMPTY;
  if (editor.editor_cooldown > 0) editor.editor_cooldown -= core.frame_time;
}
