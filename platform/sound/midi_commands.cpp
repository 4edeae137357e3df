#include "platform/sound/midi_commands.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/sound/sequencer.h"

namespace platform {

namespace {
constexpr int WORD_LIMIT = 16;
constexpr int TEXT_LIMIT = 512;

struct Device {
  bool open = false;
  char alias[TEXT_LIMIT] = {};
  bool notify_pending = false;  // a "play ... notify" waiting for the end
  WindowHandle notify_window = 0;
};
Device device;

struct Words {
  char text[TEXT_LIMIT];
  const char* word[WORD_LIMIT];
  int count = 0;
};

// Splits at spaces; a double-quoted part is one word without its quotes.
bool split(const char* command, Words* w) {
  size_t used = 0;
  const char* p = command;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    if (w->count == WORD_LIMIT) return false;
    w->word[w->count++] = w->text + used;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    while (*p && (quoted ? *p != '"' : *p != ' ' && *p != '\t')) {
      if (used + 1 >= TEXT_LIMIT) return false;
      w->text[used++] = *p++;
    }
    if (quoted && *p == '"') ++p;
    w->text[used++] = 0;
    if (used >= TEXT_LIMIT) return false;
  }
  return true;
}

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

void set_reply(char* reply, int size, const char* text) {
  if (!reply || size <= 0) return;
  std::snprintf(reply, static_cast<size_t>(size), "%s", text);
}

void notify(WindowHandle window, intptr_t flag) {
  if (window) post_message(window, MM_MCINOTIFY, flag, MIDI_DEVICE_ID);
}

// A command that ends playback in another way ends a waiting notification too.
void abort_pending() {
  if (!device.notify_pending) return;
  device.notify_pending = false;
  notify(device.notify_window, MCI_NOTIFY_ABORTED);
}

void close_device() {
  sequencer_close();
  device = Device{};
}

int open_command(const Words& w) {
  const char* element = w.word[1];
  const char* alias = element;
  for (int i = 2; i < w.count; ++i) {
    if (same(w.word[i], "type") && i + 1 < w.count) {
      if (!same(w.word[++i], "sequencer")) return MIDI_ERROR_OPEN_FAILED;
    } else if (same(w.word[i], "alias") && i + 1 < w.count) {
      alias = w.word[++i];
    } else if (!same(w.word[i], "wait") && !same(w.word[i], "shareable")) {
      return MIDI_ERROR_BAD_COMMAND;
    }
  }
  if (device.open) return same(device.alias, alias) ? MIDI_ERROR_NAME_IN_USE : MIDI_ERROR_OPEN_FAILED;
  if (!sequencer_open(element)) return MIDI_ERROR_OPEN_FAILED;
  device.open = true;
  std::snprintf(device.alias, sizeof device.alias, "%s", alias);
  return 0;
}

int status_command(const Words& w, char* reply, int reply_size) {
  if (w.count < 3) return MIDI_ERROR_BAD_COMMAND;
  char text[32];
  const char* item = w.word[2];
  if (same(item, "mode")) {
    std::snprintf(text, sizeof text, "%s", sequencer_playing() ? "playing" : "stopped");
  } else if (same(item, "ready")) {
    std::snprintf(text, sizeof text, "true");
  } else if (same(item, "position")) {
    std::snprintf(text, sizeof text, "%u", sequencer_position_ms());
  } else if (same(item, "length")) {
    std::snprintf(text, sizeof text, "%u", sequencer_length_ms());
  } else {
    return MIDI_ERROR_BAD_COMMAND;
  }
  set_reply(reply, reply_size, text);
  return 0;
}
}  // namespace

int midi_command(const char* command, char* reply, int reply_size, WindowHandle notify_window) {
  set_reply(reply, reply_size, "");
  midi_poll();  // an end reached before this command is told first
  Words w;
  if (!command || !split(command, &w) || w.count < 2) return MIDI_ERROR_BAD_COMMAND;
  const char* verb = w.word[0];
  if (same(verb, "open")) return open_command(w);
  if (same(verb, "close") && same(w.word[1], "all")) {
    abort_pending();
    close_device();
    return 0;
  }
  if (!device.open || !same(w.word[1], device.alias)) return MIDI_ERROR_NOT_OPEN;

  if (same(verb, "status")) return status_command(w, reply, reply_size);
  // After the name: "seek" takes "to start" or "to end"; then only "notify" and "wait".
  int first_flag = 2;
  bool to_end = false;
  if (same(verb, "seek")) {
    if (w.count < 4 || !same(w.word[2], "to")) return MIDI_ERROR_BAD_COMMAND;
    to_end = same(w.word[3], "end");
    if (!to_end && !same(w.word[3], "start")) return MIDI_ERROR_BAD_COMMAND;
    first_flag = 4;
  }
  bool wants_notify = false;
  for (int i = first_flag; i < w.count; ++i) {
    if (same(w.word[i], "notify")) wants_notify = true;
    else if (!same(w.word[i], "wait") || same(verb, "play")) return MIDI_ERROR_BAD_COMMAND;  // a play never blocks
  }

  if (same(verb, "play")) {
    if (device.notify_pending) notify(device.notify_window, MCI_NOTIFY_SUPERSEDED);
    device.notify_pending = wants_notify;
    device.notify_window = notify_window;
    sequencer_play();
    return 0;
  }
  if (same(verb, "stop")) {
    abort_pending();
    sequencer_stop();
  } else if (same(verb, "seek")) {
    abort_pending();
    sequencer_seek(to_end ? 1 : 0);
  } else if (same(verb, "close")) {
    abort_pending();
    close_device();
  } else {
    return MIDI_ERROR_BAD_COMMAND;
  }
  if (wants_notify) notify(notify_window, MCI_NOTIFY_SUCCESSFUL);
  return 0;
}

void midi_poll() {
  if (!sequencer_take_finished() || !device.notify_pending) return;
  device.notify_pending = false;
  notify(device.notify_window, MCI_NOTIFY_SUCCESSFUL);
}

void midi_reset() { close_device(); }

}  // namespace platform
