// The MIDI sequencer: one piece at a time, played through a General MIDI synthesizer into
// the sound mixer. The game thread drives it; the mixer's audio thread advances it.
#pragma once
#include <cstdint>

namespace platform {

// Anyone: the General MIDI sound font used (the first of the system's found), or null.
const char* sound_font_path();
// Game thread: loads the MIDI file `name` (engine spelling) and a synthesizer, stopped at the
// start. Any piece open before is closed. 1, or 0 (no file, not MIDI, no sound output or font).
int sequencer_open(const char* name);
// Game thread: silences and frees the piece and the synthesizer. Nothing open is fine.
void sequencer_close();
// 1 while a piece is open.
int sequencer_is_open();
// Plays on from the current position (at the end: ends at once).
void sequencer_play();
// Stops and releases sounding notes; the position stays.
void sequencer_stop();
// Stops and moves to the start (`to_end` = 0) or the end.
void sequencer_seek(int to_end);
// 1 while playing.
int sequencer_playing();
// 1 once after the piece reached its end while playing (read and cleared).
int sequencer_take_finished();
// Position and length in milliseconds.
uint32_t sequencer_position_ms();
uint32_t sequencer_length_ms();

}  // namespace platform
