#include "engine/shell/input.h"

#include "platform/host.h"
#include "platform/keys.h"

InputGlobals input;

void reset_input() { input = InputGlobals{}; }

static void take_rest_position(int id, const platform::JoystickReading& reading) {
  input.joy_centre_x[id] = static_cast<int32_t>(reading.x);
  input.joy_centre_y[id] = static_cast<int32_t>(reading.y);
  input.joy_answered[id] = 1;
}

void joystick_init() {
  for (int id = 0; id < 2; ++id) {
    platform::JoystickReading reading;
    if (platform::host().joystick_read(id, &reading)) {
      take_rest_position(id, reading);
    } else {
      input.joy_centre_x[id] = 0;
      input.joy_centre_y[id] = 0;
      input.joy_answered[id] = 0;
    }
  }
}

static int32_t axis_direction(int32_t position, int32_t rest) {
  if (position <= rest / 2) return -1;
  if (position >= rest + rest / 2) return 1;
  return 0;
}

void joystick_direction(int id, int32_t& dx, int32_t& dy) {
  platform::JoystickReading reading;
  if (id < 0 || id > 1) return;
  if (!platform::host().joystick_read(id, &reading)) {
    // A pad pulled out lets go of its direction; one that never answered leaves it alone.
    if (input.joy_answered[id]) dx = dy = 0;
    input.joy_answered[id] = 0;
    return;
  }
  // A pad plugged in after start: its rest position is where it is now, not 0 (which would
  // read as right and down held for ever).
  if (!input.joy_answered[id]) take_rest_position(id, reading);
  dx = axis_direction(static_cast<int32_t>(reading.x), input.joy_centre_x[id]);
  dy = axis_direction(static_cast<int32_t>(reading.y), input.joy_centre_y[id]);
}

int32_t joystick_button(int id, int n) {
  platform::JoystickReading reading;
  if (n < 1 || n > 32 || !platform::host().joystick_read(id, &reading)) return 0;
  return (reading.buttons >> (n - 1)) & 1;
}

void joystick_poll() {
  joystick_direction(0, input.joy_dir_x, input.joy_dir_y);
  for (int n = 1; n <= 6; ++n) input.joy_buttons[n] = joystick_button(0, n);
}

int32_t key_is_down(int virtual_key) { return platform::host().key_state(virtual_key) < 0 ? 1 : 0; }

static bool joystick_holds(int32_t code) {
  switch (code) {
    case KEY_RIGHT: return input.joy_dir_x == 1;
    case KEY_LEFT: return input.joy_dir_x == -1;
    case KEY_UP: return input.joy_dir_y == -1;
    case KEY_DOWN: return input.joy_dir_y == 1;
    default: return false;
  }
}

int32_t key_down(int32_t code) {
  static const int arrow[4] = {platform::VK_RIGHT, platform::VK_LEFT, platform::VK_UP, platform::VK_DOWN};
  if (code < KEY_RIGHT || code > KEY_DOWN) return 0;
  return joystick_holds(code) || key_is_down(arrow[code - KEY_RIGHT]) ? 1 : 0;
}

int32_t key_edge(int32_t virtual_key, int32_t source) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  int32_t result = 0;
  const bool down = key_is_down(virtual_key);
  bool other = false;
  if (source >= 0 && source < 7) other = input.joy_buttons[source] == 1;  // entry 0 is always 0
  else if (source >= KEY_RIGHT && source <= KEY_DOWN) other = joystick_holds(source);
  int32_t& latch = input.key_latch[virtual_key];
  if ((down || other) && latch == 0) {
    latch = 1;
    result += 10;
  }
  if (!down && !other && latch == 1) {
    latch = 0;
    result += 20;
  }
  if (latch == 1) result += 1;
  return result;
}

void wait_seconds(double seconds) {
  // A monotonic wall clock, not processor time; the host sleeps instead of spinning.
  const double ms = seconds * 1000.0;
  const uint32_t wait = ms > 0 && ms < 4.0e9 ? static_cast<uint32_t>(ms) : 0;
  // A target taken from the millisecond clock could be reached up to 1 ms early.
  platform::host().wait_ms(wait);
}
