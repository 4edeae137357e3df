// An engine session with sound: the headless host at 44100 Hz, sound and music reset around
// each test, and builders for WAVE and MIDI files.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "platform/sound/midi_commands.h"
#include "tests/support/engine_session.h"

class AudioSession : public EngineSession {
 public:
  AudioSession() { reset_audio(); }
  ~AudioSession() { reset_audio(); }
  static void reset_audio() {
    platform::midi_reset();
    reset_sound();
    music_init();
  }
  // `frames` stereo frames of the mix.
  std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    host.render_audio(out.data(), frames);
    return out;
  }
};

inline void put_16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void put_32(std::vector<uint8_t>& v, uint32_t x) {
  put_16(v, x & 0xFFFF);
  put_16(v, x >> 16);
}
inline void put_text(std::vector<uint8_t>& v, const char* four) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(four[i]));
}

// A chunk: id, `size` (the true size unless a lie is wanted), the bytes, a pad byte when odd.
inline std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body, int64_t size = -1) {
  std::vector<uint8_t> v;
  put_text(v, id);
  put_32(v, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
  v.insert(v.end(), body.begin(), body.end());
  if (body.size() & 1) v.push_back(0);
  return v;
}

inline std::vector<uint8_t> fmt_body(int channels, int bits, int rate, int tag = 1) {
  std::vector<uint8_t> v;
  put_16(v, tag);
  put_16(v, channels);
  put_32(v, rate);
  // In 64 bits: hostile headers multiply past an int. The fields keep their low bits.
  const int64_t frame_bytes = int64_t{channels} * bits / 8;
  put_32(v, static_cast<uint32_t>(rate * frame_bytes));
  put_16(v, static_cast<int>(frame_bytes & 0xFFFF));
  put_16(v, bits);
  return v;
}

// "RIFF" size "WAVE" and the chunks; `riff_size` < 0 = the true size.
inline std::vector<uint8_t> riff_wave(const std::vector<std::vector<uint8_t>>& chunks, int64_t riff_size = -1) {
  std::vector<uint8_t> body;
  put_text(body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> v;
  put_text(v, "RIFF");
  put_32(v, riff_size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(riff_size));
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

// 16-bit samples (interleaved when stereo) as a plain WAVE file.
inline std::vector<uint8_t> wave_16(int channels, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> data;
  for (int16_t s : samples) put_16(data, static_cast<uint16_t>(s));
  return riff_wave({chunk("fmt ", fmt_body(channels, 16, rate)), chunk("data", data)});
}

// A rising ramp: sample i = i * 16 (distinct and easy to interpolate).
inline std::vector<int16_t> ramp(int frames) {
  std::vector<int16_t> v(frames);
  for (int i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(i * 16);
  return v;
}
