#include "platform/sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/host.h"

namespace platform {

namespace {
constexpr int BLOCK_FRAMES = 256;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct Buffer {
  bool used = false;
  bool playing = false;
  bool looped = false;
  int channels = 1;
  uint32_t frames = 0;
  std::vector<int16_t> samples;  // interleaved when stereo
  uint64_t position = 0;         // 32.32 fixed point, in frames of the buffer
  uint64_t step = 0;             // position advance per output frame
  uint32_t frequency = 0;
  int32_t volume = 0, pan = 0;
  int32_t gain_left = 65536, gain_right = 65536;  // 16.16
};

struct Mixer {
  std::mutex lock;
  int users = 0;  // only the game thread counts
  std::atomic<int> rate{0};
  Buffer buffers[SOUND_BUFFER_LIMIT];
  int buffer_end = 0;  // one past the highest buffer ever used
  SoundSource source = nullptr;
  void* source_user = nullptr;
  int32_t mix[BLOCK_FRAMES * 2] = {};
};
Mixer mixer;

int32_t gain_of(int32_t attenuation) {
  if (attenuation <= SOUND_VOLUME_MIN) return 0;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

// Under the lock.
void update_gains(Buffer& b) {
  b.gain_left = gain_of(b.volume - (b.pan > 0 ? b.pan : 0));
  b.gain_right = gain_of(b.volume - (b.pan < 0 ? -b.pan : 0));
}

void update_step(Buffer& b) {
  int rate = mixer.rate.load();
  b.step = rate > 0 ? (static_cast<uint64_t>(b.frequency) << 32) / static_cast<uint64_t>(rate) : 0;
}

Buffer* find(int id) {
  if (id < 0 || id >= SOUND_BUFFER_LIMIT || !mixer.buffers[id].used) return nullptr;
  return &mixer.buffers[id];
}

// Runs `use` on buffer `id` under the lock and returns what it returns; `missing` when there is
// no such buffer.
template <typename Result, typename Use>
Result with_buffer(int id, Result missing, Use use) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  Buffer* b = find(id);
  return b ? use(*b) : missing;
}

// In 32 bits unsigned: 65535 channels of 65535 bits overflow an int.
uint32_t frame_bytes_of(const WaveFormat& f) { return uint32_t{f.channels} * f.bits_per_sample / 8u; }

bool playable(const WaveFormat& f) { return unplayable_reason(f, frame_bytes_of(f)) == nullptr; }

inline int32_t scaled(int32_t sample, int32_t gain) {
  return static_cast<int32_t>((static_cast<int64_t>(sample) * gain) >> 16);
}

inline int32_t between(int32_t a, int32_t b, uint32_t fraction) {
  return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> 16);
}

// Under the lock: adds `frames` output frames of one playing buffer into the mix.
void mix_buffer(Buffer& b, int32_t* mix, int frames) {
  const uint64_t length = static_cast<uint64_t>(b.frames) << 32;
  const int16_t* s = b.samples.data();
  for (int i = 0; i < frames; ++i) {
    if (b.position >= length) {
      if (!b.looped) {
        b.playing = false;
        b.position = 0;
        return;
      }
      b.position %= length;
    }
    const uint32_t index = static_cast<uint32_t>(b.position >> 32);
    const uint32_t fraction = static_cast<uint32_t>(b.position >> 16) & 0xFFFF;
    const uint32_t next = index + 1 < b.frames ? index + 1 : (b.looped ? 0 : index);
    if (b.channels == 1) {
      const int32_t v = between(s[index], s[next], fraction);
      mix[2 * i] += scaled(v, b.gain_left);
      mix[2 * i + 1] += scaled(v, b.gain_right);
    } else {
      mix[2 * i] += scaled(between(s[2 * index], s[2 * next], fraction), b.gain_left);
      mix[2 * i + 1] += scaled(between(s[2 * index + 1], s[2 * next + 1], fraction), b.gain_right);
    }
    b.position += b.step;
  }
}

// Frees every buffer's samples outside the lock.
void drop_all_buffers() {
  std::vector<int16_t> dropped[SOUND_BUFFER_LIMIT];
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    for (int i = 0; i < SOUND_BUFFER_LIMIT; ++i) {
      dropped[i].swap(mixer.buffers[i].samples);
      mixer.buffers[i] = Buffer{};
    }
    mixer.buffer_end = 0;
    mixer.source = nullptr;
    mixer.source_user = nullptr;
  }
}
}  // namespace

std::mutex& sound_lock() { return mixer.lock; }

int sound_open() {
  if (mixer.users > 0) {
    ++mixer.users;
    return mixer.rate.load();
  }
  int rate = host().audio_open(sound_mix, nullptr);
  if (rate <= 0) return 0;
  mixer.rate.store(rate);
  mixer.users = 1;
  return rate;
}

void sound_close() {
  if (mixer.users <= 0) return;
  if (--mixer.users > 0) return;
  host().audio_close();  // never under the lock: the host waits for a pull in progress
  mixer.rate.store(0);
  drop_all_buffers();
}

const char* unplayable_reason(const WaveFormat& f, uint32_t bytes) {
  static char reason[96];
  bool pcm = f.format_tag == WAVE_FORMAT_PCM;
  // An extensible format whose sub-format GUID starts with the PCM tag is plain PCM.
  if (f.format_tag == WAVE_FORMAT_EXTENSIBLE && f.extra.size() >= 22 && f.extra[6] == 1 && f.extra[7] == 0) pcm = true;
  const uint32_t frame_bytes = frame_bytes_of(f);
  if (!pcm && f.format_tag == 2) std::snprintf(reason, sizeof reason, "ADPCM samples; only 8- or 16-bit PCM plays");
  else if (!pcm && f.format_tag == 3)
    std::snprintf(reason, sizeof reason, "%u-bit floating-point samples; only 8- or 16-bit PCM plays",
                  unsigned{f.bits_per_sample});
  else if (!pcm)
    std::snprintf(reason, sizeof reason, "samples in format %u; only 8- or 16-bit PCM plays", unsigned{f.format_tag});
  else if (f.channels == 0) std::snprintf(reason, sizeof reason, "no channels");
  else if (f.channels > 2)
    std::snprintf(reason, sizeof reason, "%u channels; only mono and stereo play", unsigned{f.channels});
  else if (f.bits_per_sample != 8 && f.bits_per_sample != 16)
    std::snprintf(reason, sizeof reason, "%u bits a sample; only 8 or 16 play", unsigned{f.bits_per_sample});
  else if (f.samples_per_sec < SOUND_FREQUENCY_MIN || f.samples_per_sec > SOUND_FREQUENCY_MAX)
    std::snprintf(reason, sizeof reason, "a rate of %u Hz; %u to %u Hz play", unsigned{f.samples_per_sec},
                  SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
  else if (bytes == 0) std::snprintf(reason, sizeof reason, "no samples: its data chunk is empty");
  else if (bytes < frame_bytes) std::snprintf(reason, sizeof reason, "less than one sample frame of data");
  else return nullptr;
  return reason;
}

int sound_rate() { return mixer.users > 0 ? mixer.rate.load() : 0; }

int sound_buffer_create(const WaveFormat& format, const void* data, uint32_t bytes) {
  if (mixer.users <= 0 || !playable(format) || (!data && bytes > 0)) return -1;
  const uint32_t frame_bytes = frame_bytes_of(format);
  const uint32_t frames = bytes / frame_bytes;
  if (frames == 0) return -1;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * format.channels);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  if (format.bits_per_sample == 8) {
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((in[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
  }
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (int id = 0; id < SOUND_BUFFER_LIMIT; ++id) {
    Buffer& b = mixer.buffers[id];
    if (b.used) continue;
    b = Buffer{};
    b.used = true;
    b.channels = format.channels;
    b.frames = frames;
    b.samples.swap(samples);
    b.frequency = format.samples_per_sec;
    update_step(b);
    update_gains(b);
    if (id >= mixer.buffer_end) mixer.buffer_end = id + 1;
    return id;
  }
  return -1;
}

void sound_buffer_release(int id) {
  std::vector<int16_t> dropped;  // freed after the lock is let go
  std::lock_guard<std::mutex> hold(mixer.lock);
  Buffer* b = find(id);
  if (!b) return;
  dropped.swap(b->samples);
  *b = Buffer{};
}

int sound_buffer_play(int id, bool looped) {
  return with_buffer(id, 0, [&](Buffer& b) {
    b.playing = true;
    b.looped = looped;
    return 1;
  });
}

int sound_buffer_stop(int id) {
  return with_buffer(id, 0, [](Buffer& b) {
    b.playing = false;
    return 1;
  });
}

int sound_buffer_set_position(int id, uint32_t frame) {
  return with_buffer(id, 0, [&](Buffer& b) {
    b.position = static_cast<uint64_t>(std::min(frame, b.frames)) << 32;
    return 1;
  });
}

uint32_t sound_buffer_position(int id) {
  return with_buffer(id, 0u, [](Buffer& b) { return static_cast<uint32_t>(std::min<uint64_t>(b.position >> 32, b.frames)); });
}

int sound_buffer_playing(int id) {
  return with_buffer(id, 0, [](Buffer& b) { return b.playing ? 1 : 0; });
}

int sound_buffer_set_frequency(int id, uint32_t hertz) {
  return with_buffer(id, 0, [&](Buffer& b) {
    b.frequency = std::clamp<uint32_t>(hertz, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
    update_step(b);
    return 1;
  });
}

uint32_t sound_buffer_frequency(int id) {
  return with_buffer(id, 0u, [](Buffer& b) { return b.frequency; });
}

int sound_buffer_set_volume(int id, int32_t volume) {
  return with_buffer(id, 0, [&](Buffer& b) {
    b.volume = std::clamp<int32_t>(volume, SOUND_VOLUME_MIN, 0);
    update_gains(b);
    return 1;
  });
}

int32_t sound_buffer_volume(int id) {
  return with_buffer(id, 0, [](Buffer& b) { return b.volume; });
}

int sound_buffer_set_pan(int id, int32_t pan) {
  return with_buffer(id, 0, [&](Buffer& b) {
    b.pan = std::clamp<int32_t>(pan, SOUND_PAN_LEFT, SOUND_PAN_RIGHT);
    update_gains(b);
    return 1;
  });
}

int32_t sound_buffer_pan(int id) {
  return with_buffer(id, 0, [](Buffer& b) { return b.pan; });
}

void sound_set_source(SoundSource source, void* user) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  mixer.source = source;
  mixer.source_user = user;
}

void sound_mix(int16_t* out, int frames, void*) {
  while (frames > 0) {
    const int n = frames < BLOCK_FRAMES ? frames : BLOCK_FRAMES;
    {
      std::lock_guard<std::mutex> hold(mixer.lock);
      std::memset(mixer.mix, 0, sizeof(int32_t) * 2 * n);
      for (int id = 0; id < mixer.buffer_end; ++id) {
        Buffer& b = mixer.buffers[id];
        if (b.used && b.playing) mix_buffer(b, mixer.mix, n);
      }
      if (mixer.source) mixer.source(mixer.mix, n, mixer.source_user);
      for (int i = 0; i < 2 * n; ++i) {
        const int32_t v = mixer.mix[i];
        out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
      }
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace platform
