// The play states shared by the game and the editor: input, falling, collecting and hazards
// (GameState 1), the animated turn (3) and one-cell move (4), the play screen, and the miss
// and stage-clear sequences. All state is the world's (engine/world/world.h).
#pragma once
#include <cstdint>

#include "engine/world/world.h"

// What differs between the programs once a stage is cleared. The last stage is
// world.stage_count.
struct PlayHooks {
  // After a cleared stage that is not the last, before the next one is loaded (the game
  // writes its save file here). Null: nothing.
  void (*stage_cleared)() = nullptr;
  // After the last stage: draws the closing picture into the back buffer; it is presented
  // after. Null: draw_final_picture_full.
  void (*draw_final_picture)() = nullptr;
};

// What the screen of a resting piece is drawn from (draw_play_screen).
struct RestingScreen {
  int32_t grid[GRID_SIZE][GRID_SIZE];               // the stage's cells
  int32_t piece_x, piece_y;                         // the piece's cell
  int32_t orientation, side, anim_frame;            // the view's turn, the way the piece faces, its pose
  int32_t light;                                    // the lighter view's overlay
  int32_t turns_left[3], items_left, stage_number;  // the side panel
  uint64_t back_writes;                             // the back buffer's write count once it was drawn
  uint64_t sheet_writes, overlay_writes;            // the pictures it is drawn from
  bool operator==(const RestingScreen&) const = default;
};

struct PlayGlobals {
  int32_t turn_tick = 0;          // tick value of the turning sound
  int32_t held_menu_button = 0;   // pad button that picked the menu line; no turn until let go
  PlayHooks hooks;                // what the program does after a clear and at the end
  RestingScreen resting{};        // the resting screen last drawn
  bool resting_drawn = false;     // `resting` holds it (false: draw the next one whole)
};
extern PlayGlobals play;

// Tests: everything of play back to its state at load (hooks included).
void reset_play();
// Programs, before app_main.
void set_play_hooks(const PlayHooks& hooks);

// Front ends, when a menu line picked with pad button `button` starts play: the press goes on
// into the first frames of play, and the same button turns the stage (button 2 is C).
void ignore_button_until_released(int button);

// The three GameState handlers.
void update_play();
void update_turn();
void update_move();

// What a completed one-cell move does to the cell it ended on (items, the clear, switches).
void enter_cell();
// The screen of a resting piece: view, side panel, minimap and stage number, presented. Drawn
// again only when what it shows changed or something else drew into the back buffer.
void draw_play_screen();
// Blocking sequences: each draws, presents and waits, then restarts (miss) or advances (clear).
void miss_sequence();
void stage_clear_sequence();

// The two closing pictures: slot 7 over the whole frame (the game), or a cleared screen with
// the top 80 rows of slot 7 at y = 80 (the editor).
void draw_final_picture_full();
void draw_final_picture_banner();
// Polls every 10 ms until joystick button 1, Space or Escape is down.
void wait_for_start_button();

// Sound effect n (1..7, "data\snd0N.wav") unless the sound is switched off.
void play_effect(int n);
