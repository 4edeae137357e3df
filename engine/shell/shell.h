// The application shell: start-up, the paced frame loop, state dispatch and shutdown.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/messages.h"

enum GameStateValue : int32_t {
  STATE_NEW_GAME = 0,
  STATE_PLAY = 1,
  STATE_MENU = 2,
  STATE_TURNING = 3,
  STATE_MOVING = 4,
  STATE_EDITING = 5,
  STATE_ENDED = -1,  // after the final picture: nothing runs while the loop shuts down
};

using StateHandler = void (*)();
constexpr int STATE_COUNT = 6;
constexpr int SOUND_EFFECT_COUNT = 7;

struct ShellGlobals {
  platform::WindowHandle main_window = 0;
  FILE* report_log = nullptr;
  int32_t game_state = STATE_NEW_GAME;
  double frame_time = 0, total_time = 0, fps_timer = 0;
  int32_t frame_count = 0, frames_per_second = 0;
  uint32_t frame_start_ms = 0, last_frame_start_ms = 0;
  uint32_t frame_rate = 100;
  int32_t mouse_x = 0, mouse_y = 0;
  int32_t flip_mode = 0;
  int32_t sine_table[450] = {};
  int32_t sound_effects[SOUND_EFFECT_COUNT] = {};  // sound numbers of "data\snd01.wav".. in order
  StateHandler handlers[STATE_COUNT] = {};
  int exit_code = 1;  // returned by app_main when the queue delivers WM_QUIT
};
extern ShellGlobals shell;

// Tests: everything of the shell back to its state at load (the state handlers are kept).
void reset_shell();
// Tests, between runs: releases what a run left open and puts every module of the engine below
// the play code (shell, input, display, colour tables, drawing, sound, music, messages) back to
// its state at load.
void reset_engine();
// Programs, before app_main: the handler of each GameState (null = none).
void set_state_handlers(const StateHandler handlers[STATE_COUNT]);
// The program entry: 0 when the display cannot be created, else the WM_QUIT code (1).
int app_main();
// The window procedure of the one window.
intptr_t window_proc(platform::WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Runs the handler of the current GameState once.
void dispatch_state();
// Fills the sine table: entry i = trunc(360 sin(i * 6.28305307 / 360)).
void build_sine_table();
// Ends the program through the normal shutdown path with this exit code (the handler returns
// at once; WM_CLOSE runs when the loop next pumps).
void end_program(int exit_code);
