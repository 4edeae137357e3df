// The game's front end: set-up (GameState 0), the menu (GameState 2), the stage file
// "data\stage.dat" and the save file "data\save.dat".
#pragma once
#include <cstdint>

constexpr int GAME_STAGES = 50;

enum MenuLine : int32_t { MENU_START = 0, MENU_CONTINUE = 1, MENU_SOUND = 2, MENU_LIGHT = 3 };

struct GameFrontGlobals {
  int32_t menu_cursor = MENU_START;  // selected menu line
  int32_t stages_read = 0;           // stages 1..stages_read came whole from the stage file
};
extern GameFrontGlobals game_front;

// Tests: the front end back to its state at load.
void reset_game_front();
// The program, before app_main: the dispatch table, the play hooks and the stage count.
void install_game();

// Set-up: the rule tables, the title, the stage file. Only the stages the file holds whole are
// played; START, CONTINUE and the stage after a clear refuse any other (a line on standard
// error, and the menu says so when there is none).
void game_setup();
void game_menu();
void draw_game_menu();

// The check value written after stage s: trunc(sin(69 s - 69) * 20 + 20).
int32_t check_value(int32_t s);
// Writes the current stage and its check value to "data\save.dat" (beside it, then renamed over).
int write_save();
// The stage CONTINUE starts: the saved one when the file holds a stage the game has with its
// check value, else 1.
int32_t saved_stage();
