// The editor's front end: set-up (GameState 0), the menu (GameState 2), editing (GameState 5)
// and the user stage file "usermap.dat" of ten stages.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/world/world.h"

constexpr int EDITOR_STAGES = 10;
constexpr int EDITOR_TILE_CODES = 10;  // Space and the digits place codes 0..9
constexpr int EDITOR_ITEM_LIMIT = 9;   // item cells (codes 2 and 3) a stage may hold

enum EditorMenuLine : int32_t { EDITOR_MENU_PLAY = 0, EDITOR_MENU_EDIT = 1 };
// How the last read found "usermap.dat" when it did not take all of it: its bytes are kept
// aside before the first save writes over them.
enum OldUserFile : int32_t { OLD_FILE_WHOLE = 0, OLD_FILE_UNREADABLE = 1, OLD_FILE_DAMAGED = 2 };
// Why the last menu action left the menu showing: said under the entries until the pointer moves.
enum MenuRefusal : int32_t { MENU_REFUSED_NONE = 0, MENU_REFUSED_NO_STAGES = 1, MENU_REFUSED_LOCKED = 2 };
constexpr size_t TRAILER_TEXT_CAPACITY = 4096;  // bytes of the author's words kept, with the terminator

// What the editor screen is drawn from (draw_editor_screen).
struct EditorScreenInputs {
  int32_t stage_number;                                // the stage on screen
  int32_t grid[GRID_SIZE][GRID_SIZE];                  // its cells
  int32_t start_x, start_y, turns[3];                  // its start and turn allowances
  int32_t cursor_x, cursor_y, selected_tile;           // the cursor and the tile pointer
  int32_t verdict_kind, verdict_least, verdict_items;  // the verdict's line
  int32_t save_failed, old_file;                       // the notice
  uint64_t back_writes, sheet_writes;                  // the back buffer once drawn, and the sheet it copies from
  bool operator==(const EditorScreenInputs&) const = default;
};

struct EditorGlobals {
  int32_t menu_selection = EDITOR_MENU_PLAY;  // menu line under the pointer
  int32_t menu_refusal = MENU_REFUSED_NONE;   // MenuRefusal of the last menu action
  int32_t editor_cursor_x = 20, editor_cursor_y = 20;  // cursor cell, grid coordinates 10..29
  int32_t selected_tile = 1;                  // code Space places, 0..9
  double editor_cooldown = 0;                 // seconds until the repeating keys act again; may go below 0
  int32_t edit_lock = 0;                      // the file's last number; editing opens only at 0
  int32_t save_failed = 0;                    // 1 after an F6 whose write failed: the notice shows
  int32_t retry_held = 0;                     // 1 while F6 stays down after a failed write: no retry yet
  int32_t space_held_over = 0;                // 1 while the Space that chose STAGE EDIT stays down: it places nothing
  int32_t old_file = OLD_FILE_WHOLE;          // OldUserFile of the last read; back to whole once kept aside
  char trailer_text[TRAILER_TEXT_CAPACITY] = {};  // the file's words after the edit lock (the author's), saved again
  EditorScreenInputs screen{};                    // the editor screen last drawn
  bool screen_drawn = false;                      // `screen` holds it (false: draw the next one whole)
};
extern EditorGlobals editor;

// Tests: the front end back to its state at load.
void reset_editor_front();
// The program, before app_main: the dispatch table, the play hooks and the stage count.
void install_editor();

void editor_setup();
void editor_menu();
void draw_editor_menu();
void edit_stage();
// The editor screen, presented; drawn again only when what it shows changed or something else
// drew into the back buffer.
void draw_editor_screen();
// Cells of code 2 or 3 in the editable area of the current stage.
int count_item_tiles();
// F3: stage s becomes empty, with unlimited half turns only and the piece at the centre.
void new_stage(int s);
// F6's clean-up of one stage's grid before saving, for the start cell (x, y): it is emptied
// and stands on a floor the piece rests on (a wall, or a blunt side of a directional hazard).
// Cells outside the grid are left alone.
void clean_up_start(int32_t (&grid)[GRID_SIZE][GRID_SIZE], int64_t x, int64_t y);

// Reads "usermap.dat" into stages 1..10 and edit_lock, every cell of a stage first set to
// `fill`; what the file does not hold keeps its value. 0 when the file cannot be opened or read
// (nothing changed) or holds no number; one line on standard error says which. Sets old_file.
int read_user_stages(int32_t fill);
// Writes stages 1..10, edit_lock and the words read after it to "usermap.dat" (beside it, then
// renamed over). A file the last read did not take whole is first renamed aside, under a name
// that no later save takes. 1 = written; on a failure the old file is untouched.
int write_user_stages();
