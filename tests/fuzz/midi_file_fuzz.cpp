// Standard MIDI Files: the events come in time order, inside the piece's length, as channel
// messages; written back as one track (tick deltas, full status bytes) they read the same.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "platform/sound/midi_file.h"

namespace {

void put_number(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t bytes[4];
  int n = 0;
  do bytes[n++] = v & 0x7F, v >>= 7;
  while (v);
  while (n-- > 0) b.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

// A delta longer than one number holds is split by empty text events, which readers skip.
void put_delta(std::vector<uint8_t>& b, uint32_t delta) {
  constexpr uint32_t most = 0x0FFFFFFF;
  for (; delta > most; delta -= most) {
    put_number(b, most);
    b.insert(b.end(), {0xFF, 0x01, 0x00});
  }
  put_number(b, delta);
}

std::vector<uint8_t> one_track(const platform::MidiSong& song) {
  std::vector<uint8_t> track;
  uint32_t tick = 0;
  for (const platform::MidiEvent& e : song.events) {
    put_delta(track, e.tick - tick);
    tick = e.tick;
    track.push_back(e.status);
    track.push_back(e.data1);
    if ((e.status & 0xF0) != 0xC0 && (e.status & 0xF0) != 0xD0) track.push_back(e.data2);
  }
  put_delta(track, song.total_ticks - tick);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const uint32_t n = static_cast<uint32_t>(track.size());
  b.insert(b.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                     static_cast<uint8_t>(n)});
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MidiSong song;
  if (!platform::midi_parse(data, size, &song)) {
    FUZZ_CHECK(song.events.empty() && song.total_ticks == 0);
    return 0;
  }
  for (size_t i = 0; i < song.events.size(); ++i) {
    const platform::MidiEvent& e = song.events[i];
    FUZZ_CHECK(e.status >= 0x80 && e.status <= 0xEF && e.data1 < 0x80 && e.data2 < 0x80);
    FUZZ_CHECK(e.tick <= song.total_ticks && e.time_us <= song.length_us);
    if (i) FUZZ_CHECK(song.events[i - 1].tick <= e.tick && song.events[i - 1].time_us <= e.time_us);
  }
  const std::vector<uint8_t> file = one_track(song);
  platform::MidiSong again;
  FUZZ_CHECK(platform::midi_parse(file.data(), file.size(), &again));
  FUZZ_CHECK(again.total_ticks == song.total_ticks && again.events.size() == song.events.size());
  for (size_t i = 0; i < song.events.size(); ++i) {
    const platform::MidiEvent &a = song.events[i], &b = again.events[i];
    FUZZ_CHECK(a.tick == b.tick && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2);
  }
  return 0;
}
