// Sound effects in numbered slots with round-robin voices, and one MIDI piece at a time.
#pragma once
#include <cstdint>

constexpr int SOUND_SLOTS = 70;
constexpr int SOUND_VOICES = 10;
constexpr int NO_SOUND = -1;  // what load_sound returns on failure; every operation ignores it

int init_sound();
int load_sound(const char* file_name, int voices);
void play_sound(int slot, int voice);
void play_sound_looped(int slot, int voice);
void stop_sound(int slot, int voice);
void set_sound_frequency(int slot, int offset, int voice);
void set_sound_volume(int slot, int level, int voice);
void unload_sound(int slot);
void release_sound();

// MIDI music under the alias "midi".
struct MusicGlobals {
  int32_t music_open = 0;
  int32_t music_loop = 1;
  int32_t music_restarted = 0;
};
extern MusicGlobals music;
void music_init();
void music_play(const char* file_name);
void music_on_end();
void music_stop();
void music_shutdown();
void music_play_once();
// Sends an MCI-style command string; a reply (if any) goes into `reply`. 0 = success.
int music_command(const char* command, char* reply, int reply_size);
// The program's folder with a trailing backslash (a static buffer).
const char* program_directory();
