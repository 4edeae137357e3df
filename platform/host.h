// The host: the one window, the screen, keys, joysticks, time and sound output.
// The engine reaches the machine only through this interface; a program picks its host
// (SDL2 for play, headless for tests and replays) before calling app_main.
#pragma once
#include <cstdint>

namespace platform {

struct PaletteEntry {
  uint8_t red, green, blue, flags;
};

struct JoystickReading {
  uint32_t x, y;      // 0..65535, centre about 32767
  uint32_t buttons;   // bit n-1 = button n
};

// Fills `frames` stereo frames (interleaved int16 left/right) at the rate the host opened.
// Called by the host's audio thread; must not block for long or allocate.
using AudioPull = void (*)(int16_t* out, int frames, void* user);

class Host {
 public:
  virtual ~Host() = default;
  // Shell, once at start: opens the window with this caption. 1 = open, 0 = no display.
  virtual int open_window(const char* caption) = 0;
  // Display, at start: 1 when open_window gave a screen to present on, else 0.
  virtual int has_display() = 0;
  // Shell, at shutdown: closes the window; later presents do nothing.
  virtual void close_window() = 0;
  // Display, on every write to the primary surface: shows a 320 x 240 8-bit frame.
  virtual void present(const uint8_t* pixels, int pitch, int width, int height,
                       const PaletteEntry* palette) = 0;
  // Message queue, whenever it is polled: turns host events into posted messages.
  virtual void pump_events() = 0;
  // Input, any time: key state by virtual-key code; the high bit (negative) = down.
  virtual int16_t key_state(int virtual_key) = 0;
  // Shell, once per frame: cursor position on the screen.
  virtual void cursor_position(int* x, int* y) = 0;
  // Input, once per frame: joystick 0 or 1. 1 = answered (reading filled), 0 = absent.
  virtual int joystick_read(int id, JoystickReading* reading) = 0;
  // Shell and input, any time: milliseconds on a monotonic clock (wraps at 2^32).
  virtual uint32_t now_ms() = 0;
  // Shell, once per frame: returns once now_ms() has reached `target_ms` (unsigned compare).
  virtual void wait_until_ms(uint32_t target_ms) = 0;
  // Input (wait_seconds): returns no sooner than `ms` after the call, on the host's finest clock.
  virtual void wait_ms(uint32_t ms) = 0;
  // Shell, on a fatal start-up failure: shows the text (UTF-8) and waits for OK.
  virtual void message_box(const char* text, const char* caption) = 0;
  // Audio, once at start: starts pulling sound from `pull`. Returns the sample rate, 0 = no device.
  virtual int audio_open(AudioPull pull, void* user) = 0;
  // Audio, at shutdown: stops pulling; `pull` is never called after this returns.
  virtual void audio_close() = 0;
};

// Program entry, before app_main: the host every later call goes to.
void set_host(Host* host);
// Everyone: the current host (never null once set).
Host& host();

}  // namespace platform
