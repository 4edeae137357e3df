#include "platform/sound/sequencer.h"

#include <fluidsynth.h>

#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/sound/midi_file.h"
#include "platform/sound/mixer.h"

namespace platform {

namespace {
constexpr long FILE_LIMIT = 16 * 1024 * 1024;
constexpr int CHUNK_FRAMES = 256;
const char* const SYSTEM_FONTS[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

// Everything the audio thread reads sits under sound_lock().
struct Sequencer {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int rate = 0;
  std::vector<MidiEvent> events;
  std::vector<uint64_t> event_frame;  // output frame of each event
  uint64_t end_frame = 0;             // the frame of the piece's last tick
  size_t next = 0;
  uint64_t now = 0;
  bool playing = false;
  bool finished = false;
  int16_t chunk[CHUNK_FRAMES * 2] = {};
};
Sequencer sequencer;

void quiet_log(int, const char*, void*) {}

void send(fluid_synth_t* synth, const MidiEvent& e) {
  const int channel = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, e.data1); break;
    case 0x90: fluid_synth_noteon(synth, channel, e.data1, e.data2); break;  // velocity 0 is an off
    case 0xA0: fluid_synth_key_pressure(synth, channel, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, channel, e.data1 | e.data2 << 7); break;
  }
}

// Under the lock: notes into release, sustain off, so nothing hangs after a stop.
void release_notes(fluid_synth_t* synth) {
  for (int channel = 0; channel < 16; ++channel) {
    fluid_synth_cc(synth, channel, 64, 0);
    fluid_synth_all_notes_off(synth, channel);
  }
}

// The mixer's music source, on the audio thread under the lock.
void render(int32_t* mix, int frames, void*) {
  Sequencer& s = sequencer;
  if (!s.synth) return;
  int done = 0;
  while (done < frames) {
    int n = frames - done < CHUNK_FRAMES ? frames - done : CHUNK_FRAMES;
    if (s.playing) {
      while (s.next < s.events.size() && s.event_frame[s.next] <= s.now) send(s.synth, s.events[s.next++]);
      // The piece ends at its last tick, not when the last note has died away.
      if (s.now >= s.end_frame) {
        s.playing = false;
        s.finished = true;
        release_notes(s.synth);  // a note the file never ends must not hang
      } else {
        uint64_t until = s.next < s.events.size() && s.event_frame[s.next] < s.end_frame ? s.event_frame[s.next] : s.end_frame;
        if (until - s.now < static_cast<uint64_t>(n)) n = static_cast<int>(until - s.now);
      }
    }
    fluid_synth_write_s16(s.synth, n, s.chunk, 0, 2, s.chunk, 1, 2);
    for (int i = 0; i < 2 * n; ++i) mix[2 * done + i] += s.chunk[i];
    if (s.playing) s.now += n;
    done += n;
  }
}

bool read_whole_file(const char* name, std::vector<uint8_t>* bytes) {
  FILE* f = open_file(name, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long length = ok ? std::ftell(f) : -1;
  ok = length > 0 && length <= FILE_LIMIT && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(length));
    ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  return ok;
}

void free_synth(fluid_synth_t* synth, fluid_settings_t* settings) {
  if (synth) delete_fluid_synth(synth);
  if (settings) delete_fluid_settings(settings);
}
}  // namespace

const char* sound_font_path() {
  for (const char* path : SYSTEM_FONTS)
    if (file_exists(path)) return path;
  return nullptr;
}

int sequencer_open(const char* name) {
  sequencer_close();
  std::vector<uint8_t> bytes;
  MidiSong song;
  if (!read_whole_file(name, &bytes) || !midi_parse(bytes.data(), bytes.size(), &song)) return 0;
  const char* font = sound_font_path();
  if (!font) return 0;
  const int rate = sound_open();
  if (!rate) return 0;

  // The synthesizer is built and loaded here, before the mixer can see it.
  fluid_set_log_function(FLUID_WARN, quiet_log, nullptr);
  fluid_set_log_function(FLUID_INFO, quiet_log, nullptr);
  fluid_set_log_function(FLUID_DBG, quiet_log, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  if (settings) {
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);  // our lock guards every call
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    synth = new_fluid_synth(settings);
  }
  if (!synth || fluid_synth_sfload(synth, font, 1) == FLUID_FAILED) {
    free_synth(synth, settings);
    sound_close();
    return 0;
  }
  std::vector<uint64_t> frames(song.events.size());
  auto frame_of = [rate](uint64_t us) { return us * static_cast<uint64_t>(rate) / 1000000u; };
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = frame_of(song.events[i].time_us);
  {
    std::lock_guard<std::mutex> hold(sound_lock());
    Sequencer& s = sequencer;
    s.settings = settings;
    s.synth = synth;
    s.rate = rate;
    s.events.swap(song.events);
    s.event_frame.swap(frames);
    s.end_frame = frame_of(song.length_us);
    s.next = 0;
    s.now = 0;
    s.playing = false;
    s.finished = false;
  }
  sound_set_source(render, nullptr);
  return 1;
}

void sequencer_close() {
  if (!sequencer.synth) return;
  sound_set_source(nullptr, nullptr);  // once this returns no render is running or will run
  Sequencer& s = sequencer;
  free_synth(s.synth, s.settings);
  std::vector<MidiEvent>().swap(s.events);
  std::vector<uint64_t>().swap(s.event_frame);
  s.settings = nullptr;
  s.synth = nullptr;
  s.playing = false;
  s.finished = false;
  s.next = 0;
  s.now = 0;
  s.end_frame = 0;
  s.rate = 0;
  sound_close();
}

int sequencer_is_open() { return sequencer.synth ? 1 : 0; }

void sequencer_play() {
  std::lock_guard<std::mutex> hold(sound_lock());
  if (!sequencer.synth) return;
  sequencer.playing = true;
  sequencer.finished = false;
}

void sequencer_stop() {
  std::lock_guard<std::mutex> hold(sound_lock());
  if (!sequencer.synth) return;
  sequencer.playing = false;
  sequencer.finished = false;
  release_notes(sequencer.synth);
}

void sequencer_seek(int to_end) {
  std::lock_guard<std::mutex> hold(sound_lock());
  Sequencer& s = sequencer;
  if (!s.synth) return;
  s.playing = false;
  s.finished = false;
  release_notes(s.synth);
  for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(s.synth, channel, 121, 0);
  s.next = to_end ? s.events.size() : 0;
  s.now = to_end ? s.end_frame : 0;
}

int sequencer_playing() {
  std::lock_guard<std::mutex> hold(sound_lock());
  return sequencer.playing ? 1 : 0;
}

int sequencer_take_finished() {
  std::lock_guard<std::mutex> hold(sound_lock());
  const bool finished = sequencer.finished;
  sequencer.finished = false;
  return finished ? 1 : 0;
}

uint32_t sequencer_position_ms() {
  std::lock_guard<std::mutex> hold(sound_lock());
  return sequencer.rate ? static_cast<uint32_t>(sequencer.now * 1000 / sequencer.rate) : 0;
}

uint32_t sequencer_length_ms() {
  std::lock_guard<std::mutex> hold(sound_lock());
  return sequencer.rate ? static_cast<uint32_t>(sequencer.end_frame * 1000 / sequencer.rate) : 0;
}

}  // namespace platform
