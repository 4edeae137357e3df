// The sound mixer: static sound buffers (8- or 16-bit PCM, mono or stereo, any rate) mixed
// into the host's stereo output, each with its own frequency, volume, pan and loop flag.
// The game thread calls these; the host's audio thread pulls the mix. The two meet at one
// mutex held only for short copies and the mix of one block; the audio side never allocates.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

constexpr int SOUND_BUFFER_LIMIT = 1024;
constexpr int SOUND_VOLUME_MIN = -10000;  // hundredths of a decibel; this one is silence
constexpr int SOUND_PAN_LEFT = -10000, SOUND_PAN_RIGHT = 10000;
constexpr uint32_t SOUND_FREQUENCY_MIN = 100, SOUND_FREQUENCY_MAX = 200000;
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// A wave format as a WAVE file's "fmt " chunk gives it.
struct WaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
  std::vector<uint8_t> extra;  // the `extra_size` bytes after a non-PCM format
};

// Sound users: opens the host's output on the first call (later calls only count).
// Returns the output rate, 0 = no device (nothing is counted then).
int sound_open();
// Sound users: undoes one sound_open; the last one closes the output and frees every buffer.
void sound_close();
// Anyone: the output rate while open, else 0.
int sound_rate();

// A static buffer holding a copy of `bytes` of sample data in `format` (PCM, 8 or 16 bits,
// 1 or 2 channels, rate 100..200000; a partial last frame is dropped). Stopped, at frame 0,
// at the format's rate, full volume, centred. Returns its id, or -1 (no device, bad format,
// no whole frame, table full).
int sound_buffer_create(const WaveFormat& format, const void* data, uint32_t bytes);
// Sound loaders: why sound_buffer_create refuses `bytes` of sample data in `format`, in words
// for a message ("no channels"); null when it takes them. The text lasts until the next call.
const char* unplayable_reason(const WaveFormat& format, uint32_t bytes);
// Frees a buffer; it is silent from the next mixed block on. Bad ids are ignored.
void sound_buffer_release(int id);
// Starts (or continues) playing from the current position; `looped` wraps at the end
// instead of stopping. Returns 1, 0 for a bad id.
int sound_buffer_play(int id, bool looped);
// Stops playing; the position stays. Returns 1, 0 for a bad id.
int sound_buffer_stop(int id);
// Position in sample frames of the buffer (clamped to its length). 1, or 0 for a bad id.
int sound_buffer_set_position(int id, uint32_t frame);
// The position in sample frames, 0 for a bad id.
uint32_t sound_buffer_position(int id);
// 1 while the buffer plays.
int sound_buffer_playing(int id);
// Playback rate in Hz, clamped to 100..200000. 1, or 0 for a bad id.
int sound_buffer_set_frequency(int id, uint32_t hertz);
uint32_t sound_buffer_frequency(int id);
// Attenuation in hundredths of a decibel, clamped to -10000 (silence)..0.
int sound_buffer_set_volume(int id, int32_t volume);
int32_t sound_buffer_volume(int id);
// Pan in hundredths of a decibel: below 0 attenuates the right channel, above 0 the left.
int sound_buffer_set_pan(int id, int32_t pan);
int32_t sound_buffer_pan(int id);

// The lock every shared sound state sits under.
std::mutex& sound_lock();
// Adds music to a mixed block: `mix` holds `frames` stereo frames of 32-bit sums. Called on
// the audio thread with sound_lock() held; must not allocate.
using SoundSource = void (*)(int32_t* mix, int frames, void* user);
// Takes sound_lock(): the one music source, or none (null).
void sound_set_source(SoundSource source, void* user);
// Tests and the host: mixes `frames` stereo frames into `out` (the host's pull function).
void sound_mix(int16_t* out, int frames, void* user);

}  // namespace platform
