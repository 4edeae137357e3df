// MIDI music: a piece written here plays, ends on time, notifies the window and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "audio_session.h"
#include "engine/shell/shell.h"
#include "platform/sound/midi_file.h"
#include "platform/sound/sequencer.h"

namespace {

constexpr int RATE = 44100;

void put_number(std::vector<uint8_t>& v, uint32_t x) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = x & 0x7F;
    x >>= 7;
  } while (x);
  while (n--) v.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

void put_big(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  while (bytes--) v.push_back(static_cast<uint8_t>(x >> (8 * bytes)));
}

// A file of `tracks` (delta-timed event bytes each, end of track appended), 480 ticks a quarter.
std::vector<uint8_t> midi_file(const std::vector<std::vector<uint8_t>>& tracks, uint16_t division = 480) {
  std::vector<uint8_t> v = {'M', 'T', 'h', 'd'};
  put_big(v, 6, 4);
  put_big(v, tracks.size() > 1 ? 1 : 0, 2);
  put_big(v, static_cast<uint32_t>(tracks.size()), 2);
  put_big(v, division, 2);
  for (const auto& t : tracks) {
    std::vector<uint8_t> body = t;
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    v.insert(v.end(), {'M', 'T', 'r', 'k'});
    put_big(v, static_cast<uint32_t>(body.size()), 4);
    v.insert(v.end(), body.begin(), body.end());
  }
  return v;
}

// One piano note held for `note_ticks`, the track ending at `end_ticks` (120 beats a minute).
std::vector<uint8_t> one_note(uint32_t note_ticks, uint32_t end_ticks) {
  std::vector<uint8_t> t = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100};
  put_number(t, note_ticks);
  t.insert(t.end(), {0x80, 60, 64});
  put_number(t, end_ticks - note_ticks);
  t.insert(t.end(), {0xB0, 7, 100});
  return midi_file({t});
}

int peak(const std::vector<int16_t>& samples) {
  int p = 0;
  for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::sound_font_path()) GTEST_SKIP() << "no General MIDI sound font installed";
    ASSERT_EQ(init_sound(), 1);
    music_init();
    platform::create_window("test", window_proc);
    session.write("tune.mid", one_note(240, 480));  // 0.5 s
  }
  std::string status() {
    char reply[32] = "unset";
    music_command("status midi mode", reply, sizeof reply);
    return reply;
  }
  std::vector<int16_t> render_ms(int ms) { return session.render(RATE * ms / 1000); }
  // Dispatches every queued message; returns the MM_MCINOTIFY wparams seen.
  std::vector<intptr_t> dispatch_all() {
    std::vector<intptr_t> notes;
    platform::Message m;
    while (platform::peek_message(&m)) {
      platform::get_message(&m);
      if (m.message == platform::MM_MCINOTIFY) notes.push_back(m.wparam);
      platform::dispatch_message(&m);
    }
    return notes;
  }
  AudioSession session;
};

TEST_F(MusicTest, APieceEndsOnItsLastTickNotifiesAndLoops) {
  music_play("tune.mid");
  EXPECT_EQ(music.music_open, 1);
  EXPECT_EQ(status(), "playing");
  EXPECT_GT(peak(render_ms(250)), 300);
  render_ms(240);
  music_poll();
  EXPECT_EQ(status(), "playing");
  EXPECT_TRUE(dispatch_all().empty());

  render_ms(20);  // past 0.5 s: ended at once, not when the note has died away
  music_poll();
  EXPECT_EQ(dispatch_all(), std::vector<intptr_t>{platform::MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(music.music_restarted, 1);
  EXPECT_EQ(status(), "playing");
  EXPECT_GT(peak(render_ms(250)), 300);
  render_ms(300);
  music_poll();
  EXPECT_EQ(dispatch_all(), std::vector<intptr_t>{platform::MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(status(), "playing");  // and again
}

TEST_F(MusicTest, APiecePlayedOnceClosesAtItsEnd) {
  music_play("tune.mid");
  music_play_once();
  render_ms(520);
  music_poll();
  dispatch_all();
  EXPECT_EQ(music.music_open, 0);
  EXPECT_NE(music_command("status midi mode", nullptr, 0), 0);
  EXPECT_EQ(peak(render_ms(50)), 0);
}

TEST_F(MusicTest, ANotificationAfterStopIsIgnored) {
  music_play("tune.mid");
  render_ms(520);  // ended; the notification is not posted yet
  music_stop();
  platform::post_message(1, platform::MM_MCINOTIFY, platform::MCI_NOTIFY_SUCCESSFUL, 1);
  dispatch_all();
  EXPECT_EQ(music.music_open, 0);
  EXPECT_EQ(music.music_restarted, 0);
  EXPECT_NE(music_command("status midi mode", nullptr, 0), 0);
}

TEST_F(MusicTest, PlayingAnotherPieceClosesTheFirst) {
  session.write("long.mid", one_note(240, 1920));  // 2 s
  music_play("tune.mid");
  render_ms(100);
  music_play("long.mid");
  char reply[32];
  EXPECT_EQ(music_command("status midi length", reply, sizeof reply), 0);
  EXPECT_STREQ(reply, "2000");
  render_ms(600);
  music_poll();
  EXPECT_EQ(dispatch_all(), std::vector<intptr_t>{platform::MCI_NOTIFY_ABORTED});  // the first piece's
  EXPECT_EQ(status(), "playing");
}

TEST_F(MusicTest, CommandStringsRefuseWhatTheyDoNotKnow) {
  using namespace platform;
  char reply[32];
  const struct {
    const char* command;
    int result;
  } closed[] = {
      {"status midi mode", MIDI_ERROR_NOT_OPEN},
      {"play midi notify", MIDI_ERROR_NOT_OPEN},
      {"open \"missing.mid\" type sequencer alias midi", MIDI_ERROR_OPEN_FAILED},
      {"open \"tune.mid\" type waveaudio alias midi", MIDI_ERROR_OPEN_FAILED},
      {"open \"tune.mid\" type sequencer sideways", MIDI_ERROR_BAD_COMMAND},
      {"", MIDI_ERROR_BAD_COMMAND},
      {"play", MIDI_ERROR_BAD_COMMAND},
      {"close all", 0},
  };
  for (const auto& c : closed) EXPECT_EQ(music_command(c.command, reply, sizeof reply), c.result) << c.command;
  const std::string open = "open \"" + session.path("tune.mid") + "\" type sequencer alias midi";
  ASSERT_EQ(music_command(open.c_str(), reply, sizeof reply), 0);
  const struct {
    const char* command;
    int result;
    const char* reply;
  } opened[] = {
      {open.c_str(), MIDI_ERROR_NAME_IN_USE, ""},
      {"status midi mode", 0, "stopped"},
      {"STATUS MIDI LENGTH", 0, "500"},
      {"status midi volume", MIDI_ERROR_BAD_COMMAND, ""},
      {"play midi wait", MIDI_ERROR_BAD_COMMAND, ""},
      {"seek midi to middle", MIDI_ERROR_BAD_COMMAND, ""},
      {"dance midi", MIDI_ERROR_BAD_COMMAND, ""},
      {"play music", MIDI_ERROR_NOT_OPEN, ""},
      {"play midi", 0, ""},
      {"status midi mode", 0, "playing"},
      {"seek midi to end", 0, ""},
      {"status midi position", 0, "500"},
      {"close midi", 0, ""},
  };
  for (const auto& c : opened) {
    EXPECT_EQ(music_command(c.command, reply, sizeof reply), c.result) << c.command;
    EXPECT_STREQ(reply, c.reply) << c.command;
  }
}

int loop_frames = 0;
int restarted_at_frame = 0;
void looping_handler() {
  if (loop_frames++ == 0) music_play("tune.mid");
  if (music.music_restarted && !restarted_at_frame) restarted_at_frame = loop_frames;
  if (restarted_at_frame || loop_frames == 200) end_program(0);
}

TEST_F(MusicTest, TheFrameLoopDeliversTheEndToTheWindow) {
  session.host.on_pump = [](platform::HeadlessHost& h) {
    int16_t out[RATE / 50 * 2];
    h.render_audio(out, RATE / 50);
  };
  loop_frames = restarted_at_frame = 0;
  StateHandler handlers[STATE_COUNT] = {looping_handler};
  set_state_handlers(handlers);
  app_main();
  EXPECT_GT(restarted_at_frame, 10);
  EXPECT_LT(restarted_at_frame, 200);
}

TEST(MidiFile, TracksMergeByTimeAlongTheTempoMap) {
  // Track 0: tempo halves the quarter at tick 480; a running-status note-on; a note-off at 960.
  const std::vector<uint8_t> first = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                      0x00, 0x90, 60,   100,  0x00, 64,   100,   // running status
                                      0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 250000 us at 480
                                      0x83, 0x60, 0x80, 60,   0};
  const std::vector<uint8_t> second = {0x83, 0x60, 0xC1, 5, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xE1, 0x00, 0x40};
  const std::vector<uint8_t> file = midi_file({first, second});
  platform::MidiSong song;
  ASSERT_EQ(platform::midi_parse(file.data(), file.size(), &song), 1);
  const struct {
    uint32_t tick;
    uint64_t time_us;
    uint8_t status, data1;
  } expected[] = {{0, 0, 0x90, 60}, {0, 0, 0x90, 64}, {480, 500000, 0xC1, 5}, {480, 500000, 0xE1, 0}, {960, 750000, 0x80, 60}};
  ASSERT_EQ(song.events.size(), std::size(expected));
  for (size_t i = 0; i < song.events.size(); ++i) {
    EXPECT_EQ(song.events[i].tick, expected[i].tick) << i;
    EXPECT_EQ(song.events[i].time_us, expected[i].time_us) << i;
    EXPECT_EQ(song.events[i].status, expected[i].status) << i;
    EXPECT_EQ(song.events[i].data1, expected[i].data1) << i;
  }
  EXPECT_EQ(song.total_ticks, 960u);
  EXPECT_EQ(song.length_us, 750000u);

  // Every cut of the file is a shorter piece or no piece.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    platform::MidiSong part;
    const int result = platform::midi_parse(file.data(), cut, &part);
    EXPECT_EQ(result, cut >= 14 ? 1 : 0) << cut;
    EXPECT_LE(part.events.size(), song.events.size()) << cut;
    EXPECT_LE(part.total_ticks, song.total_ticks) << cut;
  }
}

}  // namespace
