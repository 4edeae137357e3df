// Keys and joystick by polling, the edge detector's latch, and waits.
#include <gtest/gtest.h>

#include "tests/support/engine_session.h"
#include "platform/keys.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int& latch : input.key_latch) latch = 1;  // as start-up leaves them
  }
  void joystick(uint32_t x, uint32_t y, uint32_t buttons = 0) {
    platform::JoystickReading r{x, y, buttons};
    session.host.set_joystick(0, &r);
  }
  EngineSession session;
};

TEST_F(InputTest, EdgePressHoldReleaseIdle) {
  using platform::VK_SPACE;
  EXPECT_EQ(key_edge(VK_SPACE, 0), 20);  // up at start: the latch begins set
  EXPECT_EQ(key_edge(VK_SPACE, 0), 0);
  session.host.set_key(VK_SPACE, true);
  const int held[] = {11, 1, 1, 1};
  for (int expected : held) EXPECT_EQ(key_edge(VK_SPACE, 0), expected);
  session.host.set_key(VK_SPACE, false);
  EXPECT_EQ(key_edge(VK_SPACE, 0), 20);
  EXPECT_EQ(key_edge(VK_SPACE, 0), 0);
}

TEST_F(InputTest, KeyHeldAtStartIsHeldNotPressed) {
  session.host.set_key('C', true);
  EXPECT_EQ(key_edge('C', 0), 1);
}

TEST_F(InputTest, JoystickButtonSharesTheKeysLatch) {
  using platform::VK_SPACE;
  key_edge(VK_SPACE, 2);  // settle the start latch
  input.joy_buttons[2] = 1;
  EXPECT_EQ(key_edge(VK_SPACE, 2), 11);
  session.host.set_key(VK_SPACE, true);
  input.joy_buttons[2] = 0;  // one of the two released: still held
  EXPECT_EQ(key_edge(VK_SPACE, 2), 1);
  // A second caller of the same key sees the same latch.
  EXPECT_EQ(key_edge(VK_SPACE, 0), 1);
  // Source 0 ignores the joystick.
  session.host.set_key(VK_SPACE, false);
  input.joy_buttons[2] = 1;
  EXPECT_EQ(key_edge(VK_SPACE, 0), 20);
}

TEST_F(InputTest, KeyDownOnlyKnowsTheFourDirections) {
  session.host.set_key(platform::VK_LEFT, true);
  EXPECT_EQ(key_down(KEY_LEFT), 1);
  EXPECT_EQ(key_down(KEY_RIGHT), 0);
  for (int code : {0, 19, 24, -1, 1000}) EXPECT_EQ(key_down(code), 0) << code;
  input.joy_dir_y = 1;
  EXPECT_EQ(key_down(KEY_DOWN), 1);
}

TEST_F(InputTest, JoystickThresholdsAroundTheRestPosition) {
  joystick(32767, 32767);
  joystick_init();
  struct Case {
    uint32_t x;
    int expected;
  } cases[] = {{16383, -1}, {16384, 0}, {49149, 0}, {49150, 1}, {0, -1}, {65535, 1}, {32767, 0}};
  for (auto c : cases) {
    joystick(c.x, 32767, 0b101);
    joystick_poll();
    EXPECT_EQ(input.joy_dir_x, c.expected) << c.x;
    EXPECT_EQ(input.joy_dir_y, 0);
  }
  EXPECT_EQ(input.joy_buttons[1], 1);
  EXPECT_EQ(input.joy_buttons[2], 0);
  EXPECT_EQ(input.joy_buttons[3], 1);
  EXPECT_EQ(input.joy_buttons[0], 0);
}

TEST_F(InputTest, PadPulledOutLetsGoAndPadPluggedInLaterRestsWhereItAppears) {
  joystick(32767, 32767);
  joystick_init();
  joystick(0, 65535, 1);
  joystick_poll();
  ASSERT_EQ(input.joy_dir_x, -1);
  session.host.set_joystick(0, nullptr);
  joystick_poll();
  EXPECT_EQ(input.joy_dir_x, 0);
  EXPECT_EQ(input.joy_dir_y, 0);
  EXPECT_EQ(input.joy_buttons[1], 0);
  EXPECT_EQ(key_down(KEY_LEFT), 0);

  // Absent at start, plugged in later at rest (a pad's own rest, not the nominal centre):
  // nothing is held, and the thresholds follow that rest.
  joystick_init();
  joystick_poll();
  joystick(30000, 34000);
  for (int frame = 0; frame < 3; ++frame) {
    joystick_poll();
    EXPECT_EQ(input.joy_dir_x, 0);
    EXPECT_EQ(input.joy_dir_y, 0);
  }
  struct Case {
    uint32_t x, y;
    int dx, dy;
  } cases[] = {{15000, 34000, -1, 0}, {15001, 34000, 0, 0}, {45000, 51000, 1, 1}, {44999, 50999, 0, 0}, {30000, 17000, 0, -1}};
  for (auto c : cases) {
    joystick(c.x, c.y);
    joystick_poll();
    EXPECT_EQ(input.joy_dir_x, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(input.joy_dir_y, c.dy) << c.x << "," << c.y;
  }
  // Pulled out and plugged in again: its rest is taken anew.
  session.host.set_joystick(0, nullptr);
  joystick_poll();
  joystick(60000, 60000);
  joystick_poll();
  EXPECT_EQ(input.joy_dir_x, 0);
  EXPECT_EQ(input.joy_dir_y, 0);
}

TEST_F(InputTest, WaitsLastAtLeastTheirTruncatedMilliseconds) {
  uint32_t before = session.host.now_ms();
  wait_seconds(0.2);
  EXPECT_EQ(session.host.now_ms() - before, 200u);
  before = session.host.now_ms();
  wait_seconds(0.0005);
  EXPECT_EQ(session.host.now_ms(), before);
  wait_seconds(-3);
  EXPECT_EQ(session.host.now_ms(), before);
  // Called 0.9 ms after a tick: a target taken from the millisecond clock would come 0.9 ms
  // early.
  for (double seconds : {0.2, 0.001, 0.05}) {
    session.host.advance_us(900);
    const uint64_t start_us = session.host.now_us();
    wait_seconds(seconds);
    EXPECT_GE(session.host.now_us() - start_us, static_cast<uint64_t>(seconds * 1e6)) << seconds;
  }
}

}  // namespace
