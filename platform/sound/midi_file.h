// Standard MIDI Files (formats 0, 1 and 2; tick or SMPTE timing) read into one time-ordered
// list of channel messages. Damaged tracks are read up to the damage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct MidiEvent {
  uint64_t time_us;  // from the start of the piece
  uint32_t tick;
  uint8_t status;    // a channel message 0x80..0xEF
  uint8_t data1, data2;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // by time; simultaneous events keep their track order
  uint32_t total_ticks = 0;       // the last track's end
  uint64_t length_us = 0;         // the time of total_ticks
};

// Reads a whole file held in memory. 1 = a MIDI file (perhaps with no events), 0 = not one.
int midi_parse(const uint8_t* data, size_t size, MidiSong* song);

}  // namespace platform
