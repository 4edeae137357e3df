#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "platform/sound/midi_commands.h"

MusicGlobals music;

namespace {
constexpr platform::WindowHandle MAIN_WINDOW = 1;  // the program's one window gets the notifications

void send(const char* command) { music_command(command, nullptr, 0); }
}  // namespace

void music_init() {
  music.music_open = 0;
  music.music_restarted = 0;
  music.music_loop = 1;
}

void music_play(const char* file_name) {
  char command[256];
  std::snprintf(command, sizeof command, "open \"%s%s\" type sequencer alias midi", program_directory(),
                file_name ? file_name : "");
  if (music.music_open) music_stop();
  send(command);
  send("seek midi to start");
  send("play midi notify");
  music.music_open = 1;
  music.music_restarted = 0;
  music.music_loop = 1;
}

void music_on_end() {
  if (!music.music_loop) {
    music_stop();
  } else {
    send("seek midi to start");
    send("play midi notify");
  }
  music.music_restarted = 1;
}

void music_stop() {
  if (!music.music_open) return;
  send("stop midi");
  send("close midi");
  music.music_open = 0;
}

void music_shutdown() {
  send("stop midi");
  send("close midi");
}

void music_play_once() { music.music_loop = 0; }

int music_command(const char* command, char* reply, int reply_size) {
  return platform::midi_command(command, reply, reply_size, MAIN_WINDOW);
}

void music_poll() { platform::midi_poll(); }
