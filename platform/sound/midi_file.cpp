#include "platform/sound/midi_file.h"

#include <algorithm>

namespace platform {

namespace {
constexpr uint32_t DEFAULT_TEMPO_US = 500000;  // a quarter note, when no tempo is given
constexpr uint64_t TICK_LIMIT = 0xFFFFFFF0u;

struct Tempo {
  uint32_t tick;
  uint32_t us_per_quarter;
};

uint32_t big_32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A variable-length quantity of at most four bytes. False when it runs off the end or on.
bool read_number(const uint8_t* data, size_t end, size_t* at, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (*at >= end) return false;
    uint8_t b = data[(*at)++];
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// One track's messages, appended; returns the tick of its end.
uint32_t read_track(const uint8_t* data, size_t at, size_t end, std::vector<MidiEvent>* events,
                    std::vector<Tempo>* tempos) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (at < end) {
    uint32_t delta;
    if (!read_number(data, end, &at, &delta)) break;
    if (tick + delta > TICK_LIMIT) break;
    tick += delta;
    if (at >= end) break;
    uint8_t status = data[at];
    if (status & 0x80) {
      ++at;
    } else if (running) {
      status = running;
    } else {
      break;
    }
    if (status < 0xF0) {
      running = status;
      const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (at + count > end) break;
      MidiEvent e{0, static_cast<uint32_t>(tick), status, static_cast<uint8_t>(data[at] & 0x7F),
                  static_cast<uint8_t>(count == 2 ? data[at + 1] & 0x7F : 0)};
      events->push_back(e);
      at += count;
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t length;
      if (!read_number(data, end, &at, &length) || length > end - at) break;
      at += length;  // system exclusive messages are not passed on
    } else if (status == 0xFF) {
      running = 0;
      if (at >= end) break;
      const uint8_t type = data[at++];
      uint32_t length;
      if (!read_number(data, end, &at, &length) || length > end - at) break;
      if (type == 0x2F) break;
      if (type == 0x51 && length >= 3) {
        const uint32_t us = static_cast<uint32_t>(data[at]) << 16 | data[at + 1] << 8 | data[at + 2];
        if (us > 0) tempos->push_back(Tempo{static_cast<uint32_t>(tick), us});
      }
      at += length;
    } else {
      break;  // not allowed in a file
    }
  }
  return static_cast<uint32_t>(tick);
}
}  // namespace

int midi_parse(const uint8_t* data, size_t size, MidiSong* song) {
  *song = MidiSong{};
  if (!data || size < 14 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd') return 0;
  const uint32_t header_length = big_32(data + 4);
  if (header_length < 6 || header_length > size - 8) return 0;
  const uint16_t tracks = static_cast<uint16_t>(data[10] << 8 | data[11]);
  const uint16_t division = static_cast<uint16_t>(data[12] << 8 | data[13]);
  // Microseconds per tick are a quarter's tempo / division, or fixed for SMPTE time.
  double smpte_us_per_tick = 0;
  if (division & 0x8000) {
    const int frames = -static_cast<int8_t>(division >> 8);
    const int per_frame = division & 0xFF;
    if (frames <= 0 || per_frame == 0) return 0;
    smpte_us_per_tick = 1e6 / ((frames == 29 ? 29.97 : frames) * per_frame);
  } else if (division == 0) {
    return 0;
  }

  std::vector<Tempo> tempos;
  size_t at = 8 + header_length;
  int seen = 0;
  while (seen < tracks && at + 8 <= size) {
    const uint32_t length = big_32(data + at + 4);
    const size_t begin = at + 8;
    const size_t end = length > size - begin ? size : begin + length;
    if (data[at] == 'M' && data[at + 1] == 'T' && data[at + 2] == 'r' && data[at + 3] == 'k') {
      const uint32_t last = read_track(data, begin, end, &song->events, &tempos);
      if (last > song->total_ticks) song->total_ticks = last;
      ++seen;
    }
    at = end;
  }

  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

  // Times along the tempo map: whole segments in microseconds, so no error builds up.
  size_t next_tempo = 0;
  uint32_t segment_tick = 0;
  double segment_us = 0;
  double us_per_tick = smpte_us_per_tick > 0 ? smpte_us_per_tick : static_cast<double>(DEFAULT_TEMPO_US) / division;
  auto time_of = [&](uint32_t tick) {
    if (smpte_us_per_tick == 0) {
      while (next_tempo < tempos.size() && tempos[next_tempo].tick <= tick) {
        segment_us += (tempos[next_tempo].tick - segment_tick) * us_per_tick;
        segment_tick = tempos[next_tempo].tick;
        us_per_tick = static_cast<double>(tempos[next_tempo].us_per_quarter) / division;
        ++next_tempo;
      }
    }
    return static_cast<uint64_t>(segment_us + (tick - segment_tick) * us_per_tick);
  };
  for (MidiEvent& e : song->events) e.time_us = time_of(e.tick);
  song->length_us = time_of(song->total_ticks);
  return 1;
}

}  // namespace platform
