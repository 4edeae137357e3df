// Sound effects in numbered slots with round-robin voices, and one MIDI piece at a time.
// Calls marked "offered" are the library's own: no program makes them today; they stay, with
// their tests, because the engine offers them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound/mixer.h"

constexpr int SOUND_SLOTS = 70;
constexpr int SOUND_VOICES = 10;
constexpr int NO_SOUND = -1;  // what load_sound returns on failure; every operation ignores it

struct SoundVoice {
  int32_t buffer = -1;  // the mixer's buffer, -1 = none
  int32_t frequency = 0;  // playback rate in Hz; 0 until set
  int32_t volume = 0;     // hundredths of a decibel, 0 = full
  int32_t pan = 0;        // balance, 0 = centre (nothing pans a voice today)
};

struct SoundSlot {
  int32_t in_use = 0;          // 1 while a sound is loaded into the slot
  int32_t voice_count = 1;     // voices the sound was loaded with, 1..SOUND_VOICES
  int32_t next_voice = 0;      // the voice a round-robin play takes next
  int32_t base_frequency = 0;  // the file's own rate, which frequency offsets start from
  SoundVoice voices[SOUND_VOICES];  // the first voice_count are in use
};

struct SoundGlobals {
  int32_t sound_ready = 0;  // 1 while the sound output is open
  SoundSlot slots[SOUND_SLOTS];  // by slot number, as load_sound hands them out
};
extern SoundGlobals sound;

// Tests: releases everything and clears the table.
void reset_sound();
// Opens the sound output. 1, or 0 when there is none (every other call then does nothing).
int init_sound();
// Loads a WAVE file beside the program into the first free slot with `voices` (1..10) voices.
// Returns the slot, or NO_SOUND.
int load_sound(const char* file_name, int voices);
// Restarts one voice from its beginning; `voice` < 0 takes the next one round-robin.
void play_sound(int slot, int voice);
void play_sound_looped(int slot, int voice);  // offered
// Stops and rewinds one voice, or every voice of the slot when `voice` < 0.
void stop_sound(int slot, int voice);  // offered
// Frequency = the file's rate + offset x 100 Hz, within 100..100000.
void set_sound_frequency(int slot, int offset, int voice);  // offered
// Volume = level x 100 hundredths of a decibel, within -10000..0.
void set_sound_volume(int slot, int level, int voice);  // offered
// Frees the slot's voices and the slot.
void unload_sound(int slot);  // offered
// Shutdown: frees every slot and closes the sound output.
void release_sound();
// Reads a RIFF WAVE file: its format and sample data. 0 = read (`size` = data bytes),
// 1 = not a readable WAVE file (`size` = 0, both emptied). `cut_short` as read_wave_file sets it.
int read_wave(const char* path, uint32_t* size, platform::WaveFormat* format, std::vector<uint8_t>* data,
              bool* cut_short = nullptr);

// MIDI music under the alias "midi".
struct MusicGlobals {
  int32_t music_open = 0;       // 1 while a piece is open under the alias
  int32_t music_loop = 1;       // 1: the piece starts again when it ends; 0: it closes
  int32_t music_restarted = 0;  // 1 after an end-of-piece restart, 0 again at music_play
};
extern MusicGlobals music;
void music_init();
void music_play(const char* file_name);
// The window procedure, when a piece has ended: plays it again, or closes it if played once.
void music_on_end();
void music_stop();
void music_shutdown();
void music_play_once();  // offered
// Sends an MCI-style command string; a reply (if any) goes into `reply`. 0 = success.
int music_command(const char* command, char* reply, int reply_size);
// Frame loop, once per frame: posts the end-of-piece message of a piece that has ended.
void music_poll();
