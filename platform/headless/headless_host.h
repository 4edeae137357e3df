// The headless host: no window, a virtual clock that only waits and tests advance, key and
// joystick states set by a script, every presented frame kept with its palette, sound
// rendered on request. For tests and replays; a whole session runs deterministically.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

struct CapturedFrame {
  std::vector<uint8_t> pixels;  // width x height, pitch = width
  PaletteEntry palette[256];
  int width = 0, height = 0;
  uint32_t time_ms = 0;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  int open_window(const char* caption) override;
  int has_display() override;
  void close_window() override;
  void present(const uint8_t* pixels, int pitch, int width, int height,
               const PaletteEntry* palette) override;
  void pump_events() override;
  int16_t key_state(int virtual_key) override;
  void cursor_position(int* x, int* y) override;
  int joystick_read(int id, JoystickReading* reading) override;
  uint32_t now_ms() override;
  void wait_until_ms(uint32_t target_ms) override;
  void wait_ms(uint32_t ms) override;
  void message_box(const char* text, const char* caption) override;
  int audio_open(AudioPull pull, void* user) override;
  void audio_close() override;

  // Script: set a key down or up; the next pump posts WM_KEYDOWN / WM_KEYUP for the change.
  void set_key(int virtual_key, bool down);
  void release_all_keys();
  // Script: plug joystick `id` in with this reading, or pull it out (null).
  void set_joystick(int id, const JoystickReading* reading);
  // Script: move the virtual clock forward (a handler that "takes" time).
  void advance_ms(uint32_t ms) { clock_us_ += uint64_t{ms} * 1000; }
  // Script: the same in microseconds, to start a wait between two ticks of now_ms().
  void advance_us(uint32_t us) { clock_us_ += us; }
  // Tests: the virtual clock at its full resolution.
  uint64_t now_us() const { return clock_us_; }
  // Script: called on every pump (once per frame loop pass) and every present, with the
  // number of presents so far. Tests press keys and post messages from here.
  std::function<void(HeadlessHost&)> on_pump;
  std::function<void(HeadlessHost&)> on_present;
  // Script: called after every wait (handlers that block and poll keys see the script here).
  std::function<void(HeadlessHost&)> on_wait;
  // Tests: whether the window is open; what a message box showed.
  bool window_open = false;
  bool display_available = true;  // false: open_window fails, as on a machine without a display
  std::vector<std::string>* message_log = nullptr;
  // Presented frames, newest last; only the last `keep_frames` are kept.
  std::deque<CapturedFrame> frames;
  size_t keep_frames = 64;
  uint64_t presents = 0;
  uint64_t pumps = 0;
  // Sound: the rate given to the mixer, and rendering `frames` stereo frames through it.
  int audio_rate = 44100;
  bool audio_available = true;
  void render_audio(int16_t* out, int frames);

 private:
  uint64_t clock_us_ = 0;  // now_ms() is this truncated to milliseconds
  bool keys_[256] = {};
  bool posted_[256] = {};
  bool joystick_present_[2] = {};
  JoystickReading joystick_[2] = {};
  AudioPull pull_ = nullptr;
  void* pull_user_ = nullptr;
};

}  // namespace platform
