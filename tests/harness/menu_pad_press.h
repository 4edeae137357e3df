// A pad button 2 press that picks a menu line and is held on into play: button 2 is also the
// quarter turn C, so what happens while it is still held is what the tests look at.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game_harness.h"

struct MenuPadPress {
  static constexpr int HELD_FRAMES = 30;
  std::vector<int32_t> orientation_while_held;  // each frame of play while the button is held
  int32_t turns_left_then = -1;                 // quarter turns left at the last held frame
  int32_t state_then = -1;                      // game state at the last held frame

  // Presses the button on the menu's third frame and holds it HELD_FRAMES frames; from then on
  // `after` is called with the frames since the press (it lets go, presses again, stops).
  void install(GameHarness& h, std::function<void(GameHarness&, int)> after) {
    h.host.set_joystick(0, &REST);
    h.each_frame = [this, after](GameHarness& run, int frame) {
      if (shell.game_state == STATE_MENU && ++menu_passes_ == 3) {
        run.host.set_joystick(0, &BUTTON_2);
        press_frame_ = frame;
      }
      if (press_frame_ < 0) return;
      const int since = frame - press_frame_;
      if (since > 0 && since < HELD_FRAMES) orientation_while_held.push_back(world.orientation);
      if (since == HELD_FRAMES) {
        turns_left_then = world.turns_left[0];
        state_then = shell.game_state;
      }
      if (since >= HELD_FRAMES) after(run, since);
    };
  }

  static constexpr platform::JoystickReading REST{32767, 32767, 0};
  static constexpr platform::JoystickReading BUTTON_2{32767, 32767, 1u << 1};

 private:
  int menu_passes_ = 0;
  int press_frame_ = -1;
};
