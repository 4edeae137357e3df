// Input by polling: joystick 1 once per frame, logical directions, edge-detected keys, waits.
#pragma once
#include <cstdint>

constexpr int KEY_RIGHT = 20, KEY_LEFT = 21, KEY_UP = 22, KEY_DOWN = 23;

struct InputGlobals {
  int32_t joy_centre_x[2] = {}, joy_centre_y[2] = {};  // rest position of joysticks 1 and 2
  int32_t joy_answered[2] = {};     // 1 while the joystick answers; its rest is taken when it appears
  int32_t joy_dir_x = 0, joy_dir_y = 0;  // joystick 1 this frame: -1, 0, +1
  int32_t joy_buttons[7] = {};      // entries 1..6: buttons of joystick 1 this frame; entry 0 stays 0
  int32_t key_latch[256] = {};      // key_edge's latch by virtual key
};
extern InputGlobals input;

void reset_input();
void joystick_init();
void joystick_poll();
void joystick_direction(int id, int32_t& dx, int32_t& dy);
int32_t joystick_button(int id, int n);
// 1 while the direction (20..23) is held on the keyboard or joystick 1; 0 for other codes.
int32_t key_down(int32_t code);
// 11 on the press, 1 while held, 20 on the release, 0 idle; `source` names a joystick
// button (1..6), a joystick direction (20..23) or nothing (0, above 23).
int32_t key_edge(int32_t virtual_key, int32_t source);
// Blocks at least trunc(seconds * 1000) ms; messages are not pumped meanwhile.
void wait_seconds(double seconds);
// 1 when the key is down now (the high bit of its state).
int32_t key_is_down(int virtual_key);
