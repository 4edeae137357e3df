// Sound effects: voices, restarts, the mix, clamps, and WAVE files that lie.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

#include "audio_session.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(init_sound(), 1); }
  int load(const std::vector<uint8_t>& file, int voices = 1) {
    session.write("data/fx.wav", file);
    return load_sound("data\\fx.wav", voices);
  }
  int buffer(int slot, int voice) { return sound.slots[slot].voices[voice].buffer; }
  uint32_t position(int slot, int voice) { return platform::sound_buffer_position(buffer(slot, voice)); }
  AudioSession session;
};

TEST_F(SoundTest, RoundRobinTakesVoicesInTurnAndTheFourthCutsTheFirst) {
  const int slot = load(wave_16(1, 44100, ramp(2000)), 3);
  ASSERT_EQ(slot, 0);
  for (int call = 0; call < 3; ++call) {
    play_sound(slot, -1);
    session.render(100);
  }
  // Voices 0, 1, 2 started 100 frames apart.
  EXPECT_EQ(position(slot, 0), 300u);
  EXPECT_EQ(position(slot, 1), 200u);
  EXPECT_EQ(position(slot, 2), 100u);
  play_sound(slot, -1);
  EXPECT_EQ(position(slot, 0), 0u);
  EXPECT_EQ(platform::sound_buffer_playing(buffer(slot, 0)), 1);
  EXPECT_EQ(position(slot, 1), 200u);
  EXPECT_EQ(sound.slots[slot].next_voice, 1);
}

TEST_F(SoundTest, PlayRestartsFromTheBeginningAndOnlyALoopOutlivesTheEnd) {
  const int slot = load(wave_16(1, 44100, ramp(1000)), 2);
  play_sound(slot, 0);
  const std::vector<int16_t> first = session.render(8);
  session.render(500);
  play_sound(slot, 0);
  EXPECT_EQ(session.render(8), first);

  play_sound_looped(slot, 1);
  session.render(2300);  // voice 0 runs out; voice 1 wraps twice
  EXPECT_EQ(platform::sound_buffer_playing(buffer(slot, 0)), 0);
  EXPECT_EQ(platform::sound_buffer_playing(buffer(slot, 1)), 1);
  EXPECT_EQ(position(slot, 1), 300u);
  stop_sound(slot, -1);
  EXPECT_EQ(position(slot, 1), 0u);
  EXPECT_EQ(session.render(4), std::vector<int16_t>(8, 0));
}

struct ToneCase {
  const char* name;
  int channels, bits, rate, volume, pan;
  std::vector<uint8_t> data;
  std::vector<int16_t> expected;  // the first stereo frames of the mix
};

std::vector<uint8_t> bytes_16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> v;
  for (int16_t s : samples) put_16(v, static_cast<uint16_t>(s));
  return v;
}

TEST_F(SoundTest, RendersKnownTones) {
  const ToneCase cases[] = {
      {"16-bit mono at the output rate", 1, 16, 44100, 0, 0, bytes_16({1000, -2000, 32767, -32768}),
       {1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768}},
      {"8-bit mono", 1, 8, 44100, 0, 0, {128, 255, 0, 192}, {0, 0, 32512, 32512, -32768, -32768, 16384, 16384}},
      {"16-bit stereo", 2, 16, 44100, 0, 0, bytes_16({100, -100, 200, -200}), {100, -100, 200, -200}},
      {"half rate interpolates", 1, 16, 22050, 0, 0, bytes_16({0, 1000, 3000}), {0, 0, 500, 500, 1000, 1000, 2000, 2000}},
      {"-6.02 dB halves", 1, 16, 44100, -602, 0, bytes_16({20000, -20000}), {10001, 10001, -10001, -10001}},
      {"panned right silences the left", 1, 16, 44100, 0, 10000, bytes_16({5000, 6000}), {0, 5000, 0, 6000}},
      {"volume floor is silence", 1, 16, 44100, -10000, 0, bytes_16({30000, 30000}), {0, 0, 0, 0}},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int slot = load(riff_wave({chunk("fmt ", fmt_body(c.channels, c.bits, c.rate)), chunk("data", c.data)}));
    ASSERT_NE(slot, NO_SOUND);
    platform::sound_buffer_set_volume(buffer(slot, 0), c.volume);
    platform::sound_buffer_set_pan(buffer(slot, 0), c.pan);
    play_sound(slot, -1);
    std::vector<int16_t> out = session.render(static_cast<int>(c.expected.size() / 2));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1) << "sample " << i;
    unload_sound(slot);
  }
}

TEST_F(SoundTest, FrequencyAndVolumeAreClamped) {
  const int slot = load(wave_16(1, 22050, ramp(100)));
  const struct {
    int offset;
    int32_t hertz;
  } frequencies[] = {{0, 22050}, {10, 23050}, {-219, 150}, {-220, 100}, {-5000, 100}, {779, 99950},
                     {780, 100000}, {INT_MAX, 100000}, {INT_MIN, 100}};
  for (const auto& f : frequencies) {
    set_sound_frequency(slot, f.offset, -1);
    EXPECT_EQ(sound.slots[slot].voices[0].frequency, f.hertz) << f.offset;
    EXPECT_EQ(platform::sound_buffer_frequency(buffer(slot, 0)), static_cast<uint32_t>(f.hertz)) << f.offset;
  }
  const struct {
    int level;
    int32_t volume;
  } volumes[] = {{0, 0}, {1, 0}, {INT_MAX, 0}, {-30, -3000}, {-100, -10000}, {-101, -10000}, {INT_MIN, -10000}};
  for (const auto& v : volumes) {
    set_sound_volume(slot, v.level, 0);
    EXPECT_EQ(sound.slots[slot].voices[0].volume, v.volume) << v.level;
    EXPECT_EQ(platform::sound_buffer_volume(buffer(slot, 0)), v.volume) << v.level;
  }
}

TEST_F(SoundTest, FailedLoadsReturnNoSoundTakeNoSlotAndNameTheFileWithTheReason) {
  const std::vector<uint8_t> data = bytes_16({1, 2, 3, 4});
  std::vector<uint8_t> not_riff = wave_16(1, 44100, {1, 2});
  not_riff[3] = 'X';
  std::vector<uint8_t> not_wave = wave_16(1, 44100, {1, 2});
  not_wave[8] = 'A';
  std::vector<uint8_t> short_fmt = fmt_body(1, 16, 44100);
  short_fmt.resize(14);
  auto with_fmt = [&](std::vector<uint8_t> fmt) { return riff_wave({chunk("fmt ", fmt), chunk("data", data)}); };
  const char* const unreadable = "not a sound this program plays";
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;  // after "cannot read data/fx.wav: "
  } cases[] = {
      {"empty file", {}, unreadable},
      {"not RIFF", not_riff, unreadable},
      {"RIFF but not WAVE", not_wave, unreadable},
      {"fmt shorter than 16 bytes", with_fmt(short_fmt), unreadable},
      {"no fmt", riff_wave({chunk("data", data)}), unreadable},
      {"no data", riff_wave({chunk("fmt ", fmt_body(1, 16, 44100))}), unreadable},
      // Files that read whole but cannot be played.
      {"24-bit samples", with_fmt(fmt_body(1, 24, 44100)), "24 bits a sample; only 8 or 16 play"},
      {"7-bit samples", with_fmt(fmt_body(1, 7, 44100)), "7 bits a sample; only 8 or 16 play"},
      {"0-bit samples", with_fmt(fmt_body(1, 0, 44100)), "0 bits a sample; only 8 or 16 play"},
      {"no channels", with_fmt(fmt_body(0, 16, 44100)), "no channels"},
      {"65535 channels", with_fmt(fmt_body(65535, 8, 1000)), "65535 channels; only mono and stereo play"},
      {"65535 channels of 65535 bits", with_fmt(fmt_body(65535, 65535, 1000, 2)),
       "ADPCM samples; only 8- or 16-bit PCM plays"},
      {"rate 0", with_fmt(fmt_body(1, 16, 0)), "a rate of 0 Hz; 100 to 200000 Hz play"},
      {"rate below 100 Hz", with_fmt(fmt_body(1, 16, 50)), "a rate of 50 Hz; 100 to 200000 Hz play"},
      {"ADPCM", with_fmt(fmt_body(1, 4, 44100, 2)), "ADPCM samples; only 8- or 16-bit PCM plays"},
      {"64-bit float", with_fmt(fmt_body(1, 64, 44100, 3)),
       "64-bit floating-point samples; only 8- or 16-bit PCM plays"},
      {"another format", with_fmt(fmt_body(1, 8, 8000, 7)), "samples in format 7; only 8- or 16-bit PCM plays"},
      {"empty data chunk", riff_wave({chunk("fmt ", fmt_body(1, 16, 44100)), chunk("data", {})}),
       "no samples: its data chunk is empty"},
      {"half a frame", riff_wave({chunk("fmt ", fmt_body(2, 16, 44100)), chunk("data", {1, 2, 3})}),
       "less than one sample frame of data"},
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_sound("data\\missing.wav", 1), NO_SOUND);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot read data/missing.wav: No such file or directory\n");
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(c.file, 2), NO_SOUND) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("cannot read data/fx.wav: ") + c.reason + "\n")
        << c.name;
  }
  for (const SoundSlot& s : sound.slots) EXPECT_EQ(s.in_use, 0);
  EXPECT_EQ(load(wave_16(1, 44100, ramp(10))), 0);
}

TEST_F(SoundTest, LyingChunkSizesAreReadOnlyAsFarAsTheFileGoes) {
  const std::vector<uint8_t> fmt = chunk("fmt ", fmt_body(1, 16, 44100));
  const std::vector<uint8_t> samples = bytes_16(ramp(50));
  std::vector<uint8_t> truncated = riff_wave({fmt, chunk("data", samples, 100000)});
  // Samples that end before their chunk says are played as far as they go, and named.
  const std::string cut_short = "cannot read data/fx.wav: cut short; only the part it holds is played\n";
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t size;
    bool cut;  // the samples end before their chunk says
  } cases[] = {
      {"data larger than the file", truncated, 100, true},
      {"data size 0", riff_wave({fmt, chunk("data", samples, 0)}), 100, false},
      {"RIFF size 0", riff_wave({fmt, chunk("data", samples)}, 0), 100, false},
      {"RIFF larger than the file", riff_wave({fmt, chunk("data", samples)}, 0x7FFFFFFF), 100, false},
      {"odd chunk before data", riff_wave({chunk("LIST", {'I', 'N', 'F'}), fmt, chunk("data", samples)}), 100, false},
      {"odd data", riff_wave({fmt, chunk("data", {1, 2, 3})}), 3, false},
      {"non-PCM extra size past the chunk",
       riff_wave({chunk("fmt ",
                        [] {
                          auto b = fmt_body(1, 16, 44100, 0xFFFE);
                          put_16(b, 60000);
                          return b;
                        }()),
                  chunk("data", samples)}),
       100, false},
  };
  for (const auto& c : cases) {
    session.write("w.wav", c.file);
    uint32_t size = 1;
    platform::WaveFormat format;
    std::vector<uint8_t> data;
    EXPECT_EQ(read_wave(session.path("w.wav").c_str(), &size, &format, &data), 0) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(data.size(), c.size) << c.name;
    EXPECT_LE(data.capacity(), c.file.size()) << c.name;
    if (format.format_tag != 1) continue;  // the mixer's own refusal is named instead
    testing::internal::CaptureStderr();
    const int slot = load(c.file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.cut ? cut_short : "") << c.name;
    EXPECT_NE(slot, NO_SOUND) << c.name;
    unload_sound(slot);
  }
  // Every cut of a file reads as a shorter file or not at all, never past its end.
  const std::vector<uint8_t> whole = riff_wave({fmt, chunk("data", samples)});
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    session.write("w.wav", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    uint32_t size = 1;
    platform::WaveFormat format;
    std::vector<uint8_t> data;
    const int result = read_wave(session.path("w.wav").c_str(), &size, &format, &data);
    EXPECT_EQ(result, cut >= 44 ? 0 : 1) << cut;
    EXPECT_EQ(size, cut >= 44 ? cut - 44 : 0) << cut;
    // With a whole sample frame or more it plays, named as cut short.
    if (cut < 46) continue;
    testing::internal::CaptureStderr();
    const int slot = load(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), cut_short) << cut;
    unload_sound(slot);
  }
}

TEST_F(SoundTest, OperationsIgnoreSlotsNotInUseAndVoicesOutsideTheSlot) {
  const int slot = load(wave_16(1, 44100, std::vector<int16_t>(100, 9000)), 2);
  const int others[][2] = {{NO_SOUND, -1}, {NO_SOUND, 0}, {slot + 1, -1}, {SOUND_SLOTS, 0}, {INT_MIN, 0},
                           {slot, 2}, {slot, SOUND_VOICES}, {slot, INT_MAX}};
  for (const auto& o : others) {
    play_sound(o[0], o[1]);
    play_sound_looped(o[0], o[1]);
    set_sound_frequency(o[0], 5, o[1]);
    set_sound_volume(o[0], -5, o[1]);
    stop_sound(o[0], o[1]);
    if (o[0] != slot) unload_sound(o[0]);
  }
  EXPECT_EQ(session.render(4), std::vector<int16_t>(8, 0));
  EXPECT_EQ(sound.slots[slot].in_use, 1);
  EXPECT_EQ(sound.slots[slot].next_voice, 0);
  EXPECT_EQ(sound.slots[slot].voices[0].frequency, 44100);
  EXPECT_EQ(sound.slots[slot].voices[1].volume, 0);

  unload_sound(slot);
  play_sound(slot, -1);
  EXPECT_EQ(session.render(4), std::vector<int16_t>(8, 0));
  EXPECT_EQ(load(wave_16(1, 44100, ramp(10))), slot);
}

TEST(SoundDevice, WithoutAnOutputNothingLoads) {
  AudioSession session;
  session.host.audio_available = false;
  EXPECT_EQ(init_sound(), 0);
  session.write("data/fx.wav", wave_16(1, 44100, ramp(10)));
  EXPECT_EQ(load_sound("data\\fx.wav", 1), NO_SOUND);
  play_sound(0, -1);
  release_sound();
}

// The game thread changing buffers while the audio thread mixes them (run under the sanitizers).
TEST_F(SoundTest, BuffersChangeWhileTheMixerPulls) {
  std::atomic<bool> done{false};
  std::thread audio([&] {
    int16_t out[512 * 2];
    while (!done) session.host.render_audio(out, 512);
  });
  const std::vector<uint8_t> file = wave_16(2, 48000, ramp(4000));
  for (int round = 0; round < 200; ++round) {
    const int slot = load(file, 3);
    play_sound_looped(slot, -1);
    play_sound(slot, -1);
    set_sound_frequency(slot, round % 50, -1);
    unload_sound(slot);
  }
  done = true;
  audio.join();
  for (const SoundSlot& s : sound.slots) EXPECT_EQ(s.in_use, 0);
}

}  // namespace
