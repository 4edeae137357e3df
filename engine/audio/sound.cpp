#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "platform/files.h"
#include "platform/sound/wave_file.h"

SoundGlobals sound;

namespace {
constexpr int32_t FREQUENCY_MIN = 100, FREQUENCY_MAX = 100000;
constexpr int32_t VOLUME_MIN = -10000, VOLUME_MAX = 0;

// A slot that is loaded, or null: every operation ignores the others (NO_SOUND included).
SoundSlot* loaded_slot(int slot) {
  if (!sound.sound_ready || slot < 0 || slot >= SOUND_SLOTS || !sound.slots[slot].in_use) return nullptr;
  return &sound.slots[slot];
}

SoundVoice* voice_of(SoundSlot* s, int voice) {
  if (voice < 0 || voice >= s->voice_count || s->voices[voice].buffer < 0) return nullptr;
  return &s->voices[voice];
}

void free_voices(SoundSlot& s) {
  for (SoundVoice& v : s.voices) {
    if (v.buffer >= 0) {
      platform::sound_buffer_stop(v.buffer);
      platform::sound_buffer_release(v.buffer);
    }
    v = SoundVoice{};
  }
}

void restart(int slot, int voice, bool looped) {
  SoundSlot* s = loaded_slot(slot);
  if (!s) return;
  int v = voice;
  if (voice < 0) {
    v = s->next_voice;
    s->next_voice += 1;
    if (s->next_voice >= s->voice_count) s->next_voice = 0;
  }
  SoundVoice* sv = voice_of(s, v);
  if (!sv) return;
  platform::sound_buffer_stop(sv->buffer);
  platform::sound_buffer_set_position(sv->buffer, 0);
  platform::sound_buffer_play(sv->buffer, looped);
}

// Calls `apply` on one voice, or on each voice of the slot when `voice` < 0.
template <typename Apply>
void each_voice(int slot, int voice, Apply apply) {
  SoundSlot* s = loaded_slot(slot);
  if (!s) return;
  if (voice >= 0) {
    if (SoundVoice* v = voice_of(s, voice)) apply(*s, *v);
    return;
  }
  for (int i = 0; i < s->voice_count; ++i)
    if (SoundVoice* v = voice_of(s, i)) apply(*s, *v);
}

}  // namespace

void reset_sound() {
  release_sound();
  sound = SoundGlobals{};
}

int init_sound() {
  if (sound.sound_ready) return 1;
  sound = SoundGlobals{};
  if (!platform::sound_open()) return 0;
  sound.sound_ready = 1;
  return 1;
}

int load_sound(const char* file_name, int voices) {
  if (!sound.sound_ready || !file_name) return NO_SOUND;
  int slot = 0;
  while (slot < SOUND_SLOTS && sound.slots[slot].in_use) ++slot;
  if (slot == SOUND_SLOTS) return NO_SOUND;
  char path[512];
  const int length = std::snprintf(path, sizeof path, "%s%s", program_directory(), file_name);
  if (length < 0 || length >= static_cast<int>(sizeof path)) return NO_SOUND;  // never a cut path

  uint32_t size = 0;
  platform::WaveFormat format;
  std::vector<uint8_t> data;
  // A failed read leaves size 0, and no buffer takes that.
  bool cut_short = false;
  if (read_wave(path, &size, &format, &data, &cut_short) != 0)
    platform::report_unreadable(path, "not a sound this program plays");
  else if (const char* why = platform::unplayable_reason(format, size)) platform::report_unreadable(path, why);
  else if (cut_short) platform::report_unreadable(path, "cut short; only the part it holds is played");
  SoundSlot& s = sound.slots[slot];
  s.voice_count = voices < 1 ? 1 : voices > SOUND_VOICES ? SOUND_VOICES : voices;
  s.next_voice = 0;
  for (int v = 0; v < s.voice_count; ++v) {
    const int buffer = platform::sound_buffer_create(format, data.data(), size);
    if (buffer < 0) {
      free_voices(s);
      s = SoundSlot{};
      return NO_SOUND;
    }
    s.voices[v].buffer = buffer;
    s.voices[v].frequency = static_cast<int32_t>(platform::sound_buffer_frequency(buffer));
    s.voices[v].volume = 0;
    s.voices[v].pan = 0;
    s.base_frequency = s.voices[v].frequency;
  }
  s.in_use = 1;
  return slot;
}

void play_sound(int slot, int voice) { restart(slot, voice, false); }

void play_sound_looped(int slot, int voice) { restart(slot, voice, true); }

void stop_sound(int slot, int voice) {
  each_voice(slot, voice, [](SoundSlot&, SoundVoice& v) {
    platform::sound_buffer_stop(v.buffer);
    platform::sound_buffer_set_position(v.buffer, 0);
  });
}

void set_sound_frequency(int slot, int offset, int voice) {
  each_voice(slot, voice, [offset](SoundSlot& s, SoundVoice& v) {
    int64_t value = s.base_frequency + static_cast<int64_t>(offset) * 100;
    if (value < FREQUENCY_MIN) value = FREQUENCY_MIN;
    if (value > FREQUENCY_MAX) value = FREQUENCY_MAX;
    v.frequency = static_cast<int32_t>(value);
    platform::sound_buffer_set_frequency(v.buffer, static_cast<uint32_t>(value));
  });
}

void set_sound_volume(int slot, int level, int voice) {
  each_voice(slot, voice, [level](SoundSlot&, SoundVoice& v) {
    int64_t value = static_cast<int64_t>(level) * 100;
    if (value > VOLUME_MAX) value = VOLUME_MAX;
    if (value < VOLUME_MIN) value = VOLUME_MIN;
    v.volume = static_cast<int32_t>(value);
    platform::sound_buffer_set_volume(v.buffer, v.volume);
  });
}

void unload_sound(int slot) {
  SoundSlot* s = loaded_slot(slot);
  if (!s) return;
  free_voices(*s);
  *s = SoundSlot{};
}

void release_sound() {
  if (!sound.sound_ready) return;
  for (SoundSlot& s : sound.slots)
    if (s.in_use) free_voices(s);
  sound = SoundGlobals{};  // a later init_sound starts from an empty table
  platform::sound_close();
}

int read_wave(const char* path, uint32_t* size, platform::WaveFormat* format, std::vector<uint8_t>* data,
              bool* cut_short) {
  return platform::read_wave_file(path, size, format, data, cut_short);
}
