// Placeholders until sound lands: no device, every load fails, every call does nothing.
#include "engine/audio/audio.h"

MusicGlobals music;
int init_sound() { return 0; }
int load_sound(const char*, int) { return NO_SOUND; }
void play_sound(int, int) {}
void play_sound_looped(int, int) {}
void stop_sound(int, int) {}
void set_sound_frequency(int, int, int) {}
void set_sound_volume(int, int, int) {}
void unload_sound(int) {}
void release_sound() {}
void music_init() { music = MusicGlobals{}; }
void music_play(const char*) {}
void music_on_end() {}
void music_stop() {}
void music_shutdown() {}
void music_play_once() { music.music_loop = 0; }
int music_command(const char*, char* reply, int reply_size) {
  if (reply && reply_size > 0) reply[0] = 0;
  return 1;
}
