// The application shell: start-up, the paced frame loop, state dispatch and shutdown.
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/core/core.h"
#include "engine/display/pictures.h"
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

// What start-up takes from the program. The defaults are what both programs share; a program
// sets its state handlers (engine/program/program.h gathers the rest of what differs).
struct ShellSettings {
  const char* caption = "Vextor Sports 3 (Created by Q.Z.ORBANE)";  // window caption
  const char* log_name = "./report.txt";                            // display-memory log, opened "w"
  const char* data_name = "vextor3";    // installed: the name of the data folder (the game's, shared by the editor)
  const char* player_name = "vextor3";  // installed: the name of the player's folders, where its files go
  const char* sound_files[SOUND_EFFECT_COUNT] = {"data\\snd01.wav", "data\\snd02.wav", "data\\snd03.wav",
                                                 "data\\snd04.wav", "data\\snd05.wav", "data\\snd06.wav",
                                                 "data\\snd07.wav"};  // loaded in this order
  const PictureFile* pictures = STANDARD_PICTURES;  // loaded at start and on re-activation
  int picture_count = PICTURE_FILES;
  StateHandler handlers[STATE_COUNT] = {};  // by GameState; null = none
};

struct ShellGlobals {
  platform::WindowHandle main_window = 0;  // the one window
  int32_t game_state = STATE_NEW_GAME;     // current state of the frame loop
  double fps_timer = 0;                    // countdown of the frames-per-second count
  int32_t frame_count = 0, frames_per_second = 0;        // frames counted this second, and the last count
  uint32_t frame_start_ms = 0, last_frame_start_ms = 0;  // host clock at this and the previous frame
  uint32_t frame_rate = 100;               // the loop waits 2000 / frame_rate ms from the previous start
  int32_t mouse_x = 0, mouse_y = 0;        // cursor, read once per frame
  int32_t sound_effects[SOUND_EFFECT_COUNT] = {};  // sound numbers of settings.sound_files, in order
  int exit_code = 1;                       // returned by app_main when the queue delivers WM_QUIT
  ShellSettings settings;                  // the program's; kept by reset_shell
};
extern ShellGlobals shell;

// Tests: everything of the shell back to its state at load (the program's settings are kept).
void reset_shell();
// Programs, before app_main: everything start-up takes from the program.
void set_shell_settings(const ShellSettings& settings);
// Tests, between runs: releases what a run left open and puts every module of the engine below
// the play code (shell, input, display, colour tables, drawing, sound, music, messages, the
// installed places) back to its state at load.
void reset_engine();
// Programs, before app_main: the handler of each GameState (null = none).
void set_state_handlers(const StateHandler handlers[STATE_COUNT]);
// The program entry: 0 when the display cannot be created, else the WM_QUIT code (1).
int app_main();
// The window procedure of the one window.
intptr_t window_proc(platform::WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Runs the handler of the current GameState once.
void dispatch_state();
// Ends the program through the normal shutdown path with this exit code (the handler returns
// at once; WM_CLOSE runs when the loop next pumps).
void end_program(int exit_code);
