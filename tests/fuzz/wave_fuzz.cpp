// WAVE files: what reads is written back as a plain file of one "fmt " and one "data" chunk,
// which must read the same; then the sound is loaded into a slot and played through the mixer.
#include <vector>

#include "engine/audio/audio.h"
#include "fuzz_support.h"

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v);
  put16(b, v >> 16);
}
void put_id(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

std::vector<uint8_t> plain_wave(const platform::WaveFormat& f, const std::vector<uint8_t>& samples) {
  const bool pcm = f.format_tag == platform::WAVE_FORMAT_PCM;
  std::vector<uint8_t> fmt;
  put16(fmt, f.format_tag);
  put16(fmt, f.channels);
  put32(fmt, f.samples_per_sec);
  put32(fmt, f.avg_bytes_per_sec);
  put16(fmt, f.block_align);
  put16(fmt, f.bits_per_sample);
  if (!pcm) {
    put16(fmt, static_cast<uint32_t>(f.extra.size()));
    fmt.insert(fmt.end(), f.extra.begin(), f.extra.end());
  }
  std::vector<uint8_t> b;
  put_id(b, "RIFF");
  put32(b, 0);
  put_id(b, "WAVE");
  put_id(b, "fmt ");
  put32(b, static_cast<uint32_t>(fmt.size()));
  b.insert(b.end(), fmt.begin(), fmt.end());
  if (fmt.size() & 1) b.push_back(0);
  put_id(b, "data");
  put32(b, static_cast<uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  if (samples.size() & 1) b.push_back(0);
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<uint8_t>(riff >> (8 * k));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  uint32_t bytes = 1;
  platform::WaveFormat format;
  std::vector<uint8_t> samples(3);
  const int failed = read_wave(fuzz::write_input("in.wav", data, size), &bytes, &format, &samples);
  FUZZ_CHECK(failed == 0 || failed == 1);
  FUZZ_CHECK(bytes == samples.size());
  FUZZ_CHECK(format.extra_size == format.extra.size());
  FUZZ_CHECK(samples.size() <= size);
  if (failed) {
    FUZZ_CHECK(bytes == 0 && format.format_tag == 0 && format.extra.empty());
    return 0;
  }
  if (format.format_tag != platform::WAVE_FORMAT_PCM) FUZZ_CHECK(format.extra.size() <= size);
  const std::vector<uint8_t> again_file = plain_wave(format, samples);
  uint32_t again_bytes = 0;
  platform::WaveFormat again;
  std::vector<uint8_t> again_samples;
  FUZZ_CHECK(read_wave(fuzz::write_input("again.wav", again_file.data(), again_file.size()), &again_bytes, &again,
                       &again_samples) == 0);
  FUZZ_CHECK(again_samples == samples);
  FUZZ_CHECK(again.format_tag == format.format_tag && again.channels == format.channels &&
             again.samples_per_sec == format.samples_per_sec && again.avg_bytes_per_sec == format.avg_bytes_per_sec &&
             again.block_align == format.block_align && again.bits_per_sample == format.bits_per_sample &&
             again.extra == format.extra);

  // The mixer takes what it can play and refuses the rest; either way nothing breaks.
  static const bool output = init_sound();
  FUZZ_CHECK(output);
  const int slot = load_sound("in.wav", 2);
  if (slot != NO_SOUND) {
    static int16_t out[2 * 512];
    play_sound(slot, -1);
    set_sound_frequency(slot, size % 7 ? -3 : 5, 0);
    play_sound_looped(slot, -1);
    set_sound_volume(slot, -20, 1);
    fuzz::session().host.render_audio(out, 512);
    unload_sound(slot);
    fuzz::session().host.render_audio(out, 64);
  }
  return 0;
}
