#include "platform/headless/headless_host.h"

#include <cstring>

#include "platform/messages.h"

namespace platform {

HeadlessHost::HeadlessHost() = default;

int HeadlessHost::open_window(const char*) {
  window_open = display_available;
  return window_open ? 1 : 0;
}

int HeadlessHost::has_display() { return window_open ? 1 : 0; }

void HeadlessHost::close_window() { window_open = false; }

void HeadlessHost::present(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry* palette) {
  if (!window_open) return;
  ++presents;
  if (keep_frames > 0) {
    CapturedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.time_ms = now_ms();
    frame.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) std::memcpy(&frame.pixels[static_cast<size_t>(y) * width], pixels + y * pitch, width);
    std::memcpy(frame.palette, palette, sizeof frame.palette);
    frames.push_back(std::move(frame));
    while (frames.size() > keep_frames) frames.pop_front();
  }
  if (on_present) on_present(*this);
}

void HeadlessHost::pump_events() {
  ++pumps;
  if (on_pump) on_pump(*this);
  for (int vk = 0; vk < 256; ++vk) {
    if (keys_[vk] == posted_[vk]) continue;
    posted_[vk] = keys_[vk];
    post_message(1, keys_[vk] ? WM_KEYDOWN : WM_KEYUP, vk, 0);
  }
}

int16_t HeadlessHost::key_state(int vk) {
  return vk >= 0 && vk < 256 && keys_[vk] ? static_cast<int16_t>(0x8000) : 0;
}

void HeadlessHost::cursor_position(int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

int HeadlessHost::joystick_read(int id, JoystickReading* reading) {
  if (id < 0 || id > 1 || !joystick_present_[id]) return 0;
  if (reading) *reading = joystick_[id];
  return 1;
}

uint32_t HeadlessHost::now_ms() { return static_cast<uint32_t>(clock_us_ / 1000); }

void HeadlessHost::wait_until_ms(uint32_t target_ms) {
  const int32_t ahead = static_cast<int32_t>(target_ms - now_ms());
  if (ahead > 0) clock_us_ = (clock_us_ / 1000 + static_cast<uint64_t>(ahead)) * 1000;
  if (on_wait) on_wait(*this);
}

void HeadlessHost::wait_ms(uint32_t ms) {
  clock_us_ += uint64_t{ms} * 1000;
  if (on_wait) on_wait(*this);
}

void HeadlessHost::message_box(const char* text, const char* caption) {
  if (message_log) message_log->push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

int HeadlessHost::audio_open(AudioPull pull, void* user) {
  if (!audio_available) return 0;
  pull_ = pull;
  pull_user_ = user;
  return audio_rate;
}

void HeadlessHost::audio_close() {
  pull_ = nullptr;
  pull_user_ = nullptr;
}

void HeadlessHost::render_audio(int16_t* out, int count) {
  if (pull_) pull_(out, count, pull_user_);
  else std::memset(out, 0, static_cast<size_t>(count) * 2 * sizeof(int16_t));
}

void HeadlessHost::set_key(int vk, bool down) {
  if (vk >= 0 && vk < 256) keys_[vk] = down;
}

void HeadlessHost::release_all_keys() { std::memset(keys_, 0, sizeof keys_); }

void HeadlessHost::set_joystick(int id, const JoystickReading* reading) {
  if (id < 0 || id > 1) return;
  joystick_present_[id] = reading != nullptr;
  if (reading) joystick_[id] = *reading;
}

}  // namespace platform
