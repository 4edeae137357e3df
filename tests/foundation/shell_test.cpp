// The frame loop's pacing, start-up and shutdown, and the window messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/engine_session.h"
#include "platform/keys.h"

namespace {

struct FrameRecord {
  uint32_t start_ms;
  double frame_time;
  double total_time;
};
std::vector<FrameRecord> records;
uint32_t handler_cost_ms = 0;
int frames_before_close = 0;
int blocking_frame = -1;

void recording_handler() {
  records.push_back({shell.frame_start_ms, core.frame_time, core.total_time});
  auto& h = static_cast<platform::HeadlessHost&>(platform::host());
  h.advance_ms(static_cast<int>(records.size()) - 1 == blocking_frame ? 2000 : handler_cost_ms);
  if (static_cast<int>(records.size()) == frames_before_close) h.set_key(platform::VK_ESCAPE, true);
}

class ShellTest : public ::testing::Test {
 protected:
  void run(int frames, uint32_t cost, int blocking = -1) {
    records.clear();
    handler_cost_ms = cost;
    frames_before_close = frames;
    blocking_frame = blocking;
    StateHandler handlers[STATE_COUNT] = {recording_handler};
    set_state_handlers(handlers);
    result = app_main();
  }
  EngineSession session;
  int result = -1;
};

TEST_F(ShellTest, LightHandlerGivesFramesInPairs) {
  run(10, 5);
  ASSERT_EQ(result, 1);
  ASSERT_GE(records.size(), 8u);
  EXPECT_EQ(records[0].frame_time, 0.0);  // the first pass sees no frame time
  // From the third frame on: 5 ms apart, then 15, one pair per 20 ms.
  for (size_t i = 3; i < records.size(); ++i) {
    uint32_t gap = records[i].start_ms - records[i - 1].start_ms;
    EXPECT_EQ(gap, (i % 2 == 1) ? 15u : 5u) << "frame " << i;
    EXPECT_NEAR(records[i].frame_time, (i % 2 == 1) ? 0.005 : 0.015, 1e-9) << "frame " << i;
  }
}

TEST_F(ShellTest, BlockingHandlerIsClampedToATenth) {
  run(6, 1, 2);
  ASSERT_GE(records.size(), 5u);
  // Frame 2 blocked for 2 s: frame 4 sees the 2 s gap measured, clamped to 0.1.
  EXPECT_DOUBLE_EQ(records[4].frame_time, 0.1);
  EXPECT_NEAR(records[4].total_time - records[3].total_time, 0.1, 1e-12);
}

TEST_F(ShellTest, EscapeEndsTheLoopThroughTheShutdown) {
  run(3, 0);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(session.host.window_open);
  EXPECT_EQ(platform::device_exists(), 0);
  EXPECT_EQ(core.report_log, nullptr);
  // Shutdown presents a cleared frame last.
  ASSERT_FALSE(session.host.frames.empty());
  const auto& last = session.host.frames.back().pixels;
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint8_t p) { return p == 0; }));
}

TEST_F(ShellTest, StartUpOpensTheLogTheProgramNames) {
  ShellSettings settings;
  settings.log_name = "./other.txt";
  settings.handlers[0] = recording_handler;
  set_shell_settings(settings);
  records.clear();
  frames_before_close = 3;
  result = app_main();
  set_shell_settings(ShellSettings{});
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(session.read("other.txt").empty());
  EXPECT_TRUE(session.read("report.txt").empty());
}

TEST_F(ShellTest, EscapeWorksFromEveryState) {
  for (int state : {0, 1, 2, 3, 4, 5, 9}) {
    EngineSession::reset_all();
    session.host = platform::HeadlessHost{};
    platform::set_host(&session.host);
    shell.game_state = state;
    session.host.on_pump = [](platform::HeadlessHost& h) {
      if (h.pumps == 3) h.set_key(platform::VK_ESCAPE, true);
    };
    run(1000, 0);
    EXPECT_EQ(result, 1) << "state " << state;
    EXPECT_FALSE(session.host.window_open) << "state " << state;
  }
}

TEST_F(ShellTest, NoDisplayShowsTheFailureAndReturnsZero) {
  std::vector<std::string> shown;
  session.host.display_available = false;
  session.host.message_log = &shown;
  run(1, 0);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "error: Can't create DirectDraw Object");
  EXPECT_TRUE(records.empty());
}

TEST_F(ShellTest, EndProgramLeavesWithItsCode) {
  static int passes;
  passes = 0;
  StateHandler handlers[STATE_COUNT] = {[] {
    if (++passes == 3) end_program(1);
  }};
  set_state_handlers(handlers);
  EXPECT_EQ(app_main(), 1);
  EXPECT_EQ(passes, 3);  // nothing ran after the end was asked for
  EXPECT_FALSE(session.host.window_open);
}

TEST(SineTable, UsesTheShortFullTurn) {
  reset_shell();
  build_sine_table();
  EXPECT_EQ(core.sine_table[0], 0);
  EXPECT_EQ(core.sine_table[90], 359);
  EXPECT_EQ(core.sine_table[180], 0);
  EXPECT_EQ(core.sine_table[270], -359);
  EXPECT_EQ(core.sine_table[360], 0);
  EXPECT_EQ(core.sine_table[449], 359);
}

TEST_F(ShellTest, ReactivationRestoresAndReloadsPictures) {
  // A slot picture on disk, loaded at start; surfaces lost; activation brings it back.
  std::vector<uint8_t> bmp(1078 + 200 * 180, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
  put32(10, 1078), put32(14, 40), put32(18, 200), put32(22, 180);
  bmp[26] = 1, bmp[28] = 8;
  for (size_t i = 1078; i < bmp.size(); ++i) bmp[i] = 5;  // index 5; restoring alone gives 0
  session.write("data/pic02.bmp", bmp);
  static int step;
  step = 0;
  StateHandler handlers[STATE_COUNT] = {[] {
    auto& h = static_cast<platform::HeadlessHost&>(platform::host());
    if (step == 0) {
      fill_surface(slot_surface(2), 77);
      platform::device_lose_surfaces();
      platform::post_message(shell.main_window, platform::WM_ACTIVATEAPP, 1, 0);
    } else if (step == 1) {
      EXPECT_EQ(platform::surface_is_lost(slot_surface(2)), 0);
      EXPECT_EQ(pixel_at(slot_surface(2), 5, 5), 5);  // reloaded from the file
      h.set_key(platform::VK_ESCAPE, true);
    }
    ++step;
  }};
  set_state_handlers(handlers);
  EXPECT_EQ(app_main(), 1);
  EXPECT_GE(step, 2);
}

TEST_F(ShellTest, APictureThatCannotBeReadIsNamedOncePerRunHoweverOftenTheWindowComesBack) {
  static int step;
  step = 0;
  StateHandler handlers[STATE_COUNT] = {[] {
    if (step < 3) {
      platform::device_lose_surfaces();
      platform::post_message(shell.main_window, platform::WM_ACTIVATEAPP, 1, 0);
    } else {
      static_cast<platform::HeadlessHost&>(platform::host()).set_key(platform::VK_ESCAPE, true);
    }
    ++step;
  }};
  set_state_handlers(handlers);
  testing::internal::CaptureStderr();
  EXPECT_EQ(app_main(), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_GE(step, 4);
  for (const char* name : {"data/pic01.bmp", "data/pic07.bmp"}) {
    const std::string line = std::string("cannot read ") + name;
    const size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
  }
}

}  // namespace
