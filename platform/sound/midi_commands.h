// Multimedia command strings for the one MIDI sequencer device, e.g.
//   open "C:\game\tune.mid" type sequencer alias midi | seek midi to start | play midi notify
//   status midi mode | stop midi | close midi
// Game thread only. A "play ... notify" that reaches the end of the piece posts MM_MCINOTIFY
// (wparam MCI_NOTIFY_SUCCESSFUL, lparam the device id) to the window given with it; the
// post happens on the game thread, in midi_poll or at the next command.
#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace platform {

constexpr int MIDI_ERROR_BAD_COMMAND = 1;   // unknown verb or keyword, or a missing argument
constexpr int MIDI_ERROR_NOT_OPEN = 2;      // no device under that name
constexpr int MIDI_ERROR_OPEN_FAILED = 3;   // file missing or not MIDI, or no synthesizer
constexpr int MIDI_ERROR_NAME_IN_USE = 4;   // a device is already open under that alias
constexpr intptr_t MCI_NOTIFY_SUPERSEDED = 2;
constexpr intptr_t MCI_NOTIFY_ABORTED = 4;
constexpr intptr_t MIDI_DEVICE_ID = 1;

// Runs one command. The reply (status queries; empty otherwise) goes into `reply`, cut to fit
// `reply_size`. `notify_window` receives the notifications that the command asks for.
// 0 = done, else one of the MIDI_ERROR codes.
int midi_command(const char* command, char* reply, int reply_size, WindowHandle notify_window);
// Game thread, once per frame: posts the notification of a piece that has ended.
void midi_poll();
// Tests and shutdown: closes the device without posting anything.
void midi_reset();

}  // namespace platform
