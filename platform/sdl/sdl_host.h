// The SDL2 host for play: one window (full screen on the desktop by default), the 320 x 240
// frame scaled by the largest whole factor with black bars, keyboard, game controllers and
// joysticks, a sleeping frame wait and stereo 16-bit sound output. A present equal to the
// frame on screen is skipped, and the screen is updated at most once per display refresh.
//
// Environment:
//   VX_WINDOWED=1  start in a window at three times the frame size instead of full screen.
//   VX_PRESENT=gl or software  how the frame is drawn (platform/sdl/window_picture.h; by default
//                  chosen from the display).
//   VX_UPDATE_COUNT_FILE=FILE  for measuring: FILE holds the screen updates so far and the
//                  wall-clock time of the first (nanoseconds), rewritten now and then.
// Alt+Enter switches between full screen and that window at any time.
//
// Controllers (SDL's game controller mapping; the left stick or the d-pad gives the direction):
//   A            button 2  quarter turn clockwise; Space in the menus
//   X            button 3  quarter turn counter-clockwise
//   Y            button 4  half turn
//   B            button 5  (no action)
//   right / left shoulder  buttons 2 / 3 as well (turns by shoulder)
//   Back, Start  button 1  give up the stage; continues from the closing picture
// Other joysticks: axes 0 and 1 (or hat 0) give the direction, button n gives button n + 1.
// Key repeats are not posted as WM_KEYDOWN: the engine polls key state, and a repeated Escape
// would post a second WM_CLOSE.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/host.h"

std::unique_ptr<platform::Host> make_sdl_host();

// Tests: the SDL window id of the host's open window, 0 when none (or not an SDL host).
uint32_t sdl_host_window_id(platform::Host& host);

struct SdlHostStats {
  uint64_t screen_updates = 0;  // times the window was drawn and presented
  int refresh_hz = 0;           // the display's refresh rate the updates are held to
  bool software_present = false;  // the window's own surface, scaled here (else SDL's renderer)
};
// Tests and measurements: what the host did with the frames it was given.
SdlHostStats sdl_host_stats(platform::Host& host);
