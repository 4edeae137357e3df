// The tick: the first action after a (re)start, key priority, walking, turning, falling onto
// spikes from either side, deaths and giving up, on the virtual clock.
#include <climits>

#include "tests/second/core/core_session.h"

namespace v2 {
namespace {

// A closed room with a floor on row 7 and a ceiling on row 1.
const std::vector<std::string> kRoom = {
    "1111111111",
    "1000000001",
    "1000000001",
    "1000000001",
    "1000000001",
    "1000006001",
    "1111111111",
    "1111111111",
};

using TickTest = CoreSession;

TEST_F(TickTest, FirstActionAfterAStartDoesNothingButTheFacing) {
  write_stage(1, kRoom, 3, 6);
  struct Case { int key; int16_t pose; };
  for (const Case& c : {Case{VK_LEFT, 0}, Case{VK_RIGHT, 1}, Case{VK_SHIFT, 0}, Case{VK_Q, 0}}) {
    ASSERT_EQ(StageSelect(1), 1);
    game.ChPose = 3;  // shows whether the tick set the facing
    const int frames = m.frames_shown;
    const int64_t clock = m.now_ns();
    m.tick_with({c.key});
    EXPECT_EQ(game.ActCount, 1) << c.key;
    EXPECT_EQ(game.ChPose, c.key == VK_LEFT || c.key == VK_RIGHT ? c.pose : 3) << c.key;
    EXPECT_EQ(game.ChX, 3);
    EXPECT_EQ(game.FallDir, 1);
    EXPECT_EQ(label(LABEL_FALL), "↓");
    EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 1");
    EXPECT_EQ(m.frames_shown, frames) << c.key;
    EXPECT_EQ(m.now_ns() - clock, 10 * MS) << c.key;  // only the tick's own 10 ms
    EXPECT_TRUE(m.sounds.empty());
    EXPECT_EQ(m.timer_on, 1);
  }
  // Held on, the key acts on the next tick.
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.ChX, 2);
}

TEST_F(TickTest, KeysOverrideInTheirOrder) {
  write_stage(1, kRoom, 3, 6);
  struct Case { std::vector<int> keys; bool falling_up; int16_t act; };
  const Case cases[] = {
      {{VK_RIGHT}, false, ACT_RIGHT},
      {{VK_LEFT, VK_RIGHT}, false, ACT_LEFT},
      {{VK_SHIFT, VK_LEFT, VK_RIGHT}, false, ACT_TURN},
      {{VK_UP, VK_LEFT}, false, ACT_TURN},
      {{VK_DOWN, VK_LEFT}, false, ACT_LEFT},   // down does not turn while falling down
      {{VK_DOWN}, false, ACT_NONE},
      {{VK_DOWN}, true, ACT_TURN},
      {{VK_UP, VK_RIGHT}, true, ACT_RIGHT},    // up does not turn while falling up
      {{VK_SHIFT}, true, ACT_TURN},
      {{VK_Q, VK_SHIFT, VK_LEFT, VK_UP}, false, ACT_GIVE_UP},
      {{}, false, ACT_NONE},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(StageSelect(1), 1);
    m.tick_with({VK_Q});
    if (c.falling_up) {
      m.tick_with({VK_SHIFT});
      ASSERT_EQ(game.FallDir, -1);
    }
    for (int key : c.keys) m.hold(key);
    m.tick();
    m.release_all();
    EXPECT_EQ(game.KeyAct, c.act) << "case " << (&c - cases);
  }
}

TEST_F(TickTest, WalkingTakesEightFramesOfFourPixels) {
  write_stage(1, kRoom, 3, 6);
  start(1);
  const int frames = m.frames_shown;
  const int64_t clock = m.now_ns();
  m.tick_with({VK_RIGHT});
  EXPECT_EQ(game.ChX, 4);
  EXPECT_EQ(game.ChY, 6);
  EXPECT_EQ(game.ChPose, 1);
  EXPECT_EQ(m.frames_shown - frames, 8);
  EXPECT_EQ(m.now_ns() - clock, 10 * MS + 8 * 10 * MS);
  EXPECT_EQ(game.ViewX, 32 * 4 - 16);
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.ChX, 3);
  EXPECT_EQ(game.ChPose, 0);
  EXPECT_EQ(game.ActCount, 3);
}

TEST_F(TickTest, WalkingIntoAWallKeepsThePlaceButStillFalls) {
  write_stage(1, kRoom, 2, 2);  // in the air beside the left wall
  start(1);
  const int frames = m.frames_shown;
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.ChX, 2);
  EXPECT_EQ(game.ChY, 6);  // fell rows 3..6 onto the floor
  EXPECT_EQ(game.ChPose, 0);
  EXPECT_EQ(m.frames_shown - frames, 4 * 8);  // the falls only: the wall step drew nothing
  // Standing on the floor, a wall step draws nothing at all.
  m.tick_with({VK_LEFT});
  EXPECT_EQ(m.frames_shown - frames, 4 * 8);
}

TEST_F(TickTest, TheActionCountSaturates) {
  write_stage(1, kRoom, 3, 6);
  start(1);
  game.ActCount = INT32_MAX - 1;
  m.tick_with({VK_RIGHT});
  m.tick_with({VK_RIGHT});  // a wrapped count would come back round to a wasted first action
  EXPECT_EQ(game.ChX, 5);
  EXPECT_EQ(game.ActCount, INT32_MAX);
}

// A stage that does not wall itself in: beyond columns 0..10 and rows 0..8 the grid reads as
// wall, so the character stops at its edge; and a code without a tile blocks like a wall.
TEST_F(TickTest, TheGridsEdgeAndUnknownCodesHoldTheCharacter) {
  struct Case { const char* what; int start_x, start_y; int key; int end_x, end_y; };
  const Case cases[] = {
      {"walks out to column 0 and falls down it", 1, 5, VK_LEFT, 0, 8},
      {"falls through row 8 onto the grid's floor", 5, 5, VK_RIGHT, 5, 8},
      {"falls up through row 1 to row 0", 7, 5, VK_SHIFT, 7, 0},
      {"walks into an unknown code", 3, 3, VK_RIGHT, 3, 3},
      {"stands on an unknown code", 8, 2, VK_RIGHT, 9, 2},
  };
  const std::vector<std::string> rows = {
      "1111110111",  // a hole at (7, 1)
      "1000000001",
      "1000000001",
      "1000000001",
      "0000010001",  // (1, 5) open to column 0; a wall at (6, 5)
      "1111011111",  // a shaft down column 5 to row 8
      "1111011111",
      "1111011111",
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_stage(1, rows, c.start_x, c.start_y);
    start(1);
    game.Map[4][3] = 7;   // right of (3, 3)
    game.Map[9][3] = -1;  // under (9, 2)
    game.Map[3][4] = 1;   // (3, 3) stands
    const int frames = m.frames_shown;
    m.tick_with({c.key});
    EXPECT_EQ(game.ChX, c.end_x);
    EXPECT_EQ(game.ChY, c.end_y);
    if (c.end_x == c.start_x && c.end_y == c.start_y) {
      EXPECT_EQ(m.frames_shown, frames);
    }
    EXPECT_EQ(deaths(), 0);
  }
  // A code without a tile draws nothing.
  const Image before = m.picture({PictureKind::STAGE, 0});
  for (int code : {7, -1, 0, 32767}) ShowTile(code, 3, 3);
  EXPECT_TRUE(m.picture({PictureKind::STAGE, 0}).pixels == before.pixels);
}

TEST_F(TickTest, TurningFlipsTheFallTheArrowAndThePose) {
  write_stage(1, kRoom, 3, 6);
  start(1);
  m.tick_with({VK_RIGHT});  // facing right, at (4, 6)
  const int frames = m.frames_shown;
  m.tick_with({VK_UP});
  EXPECT_EQ(game.FallDir, -1);
  EXPECT_EQ(game.ChPose, 3);
  EXPECT_EQ(game.ChY, 2);  // fell up to the ceiling
  EXPECT_EQ(label(LABEL_FALL), "↑");
  ASSERT_FALSE(m.repaints.empty());
  EXPECT_EQ(m.repaints.back().label, LABEL_FALL);
  ASSERT_EQ(m.sounds.size(), 1u);
  EXPECT_EQ(m.sounds[0].file_name, "gchange.wav");
  EXPECT_EQ(m.frames_shown - frames, 8 + 4 * 8);  // in place, then four cells up
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.ChPose, 2);
  m.tick_with({VK_DOWN});
  EXPECT_EQ(game.FallDir, 1);
  EXPECT_EQ(game.ChPose, 0);
  EXPECT_EQ(game.ChY, 6);
  EXPECT_EQ(label(LABEL_FALL), "↓");
}

// Column 2 falls down from (2, 2) onto (2, 7); column 3 falls up from (3, 6) onto (3, 2).
TEST_F(TickTest, SpikesAreAFloorOnlyFromTheirBluntSide) {
  struct Case { char code; bool up; bool dies; };
  const Case cases[] = {
      {'3', false, false}, {'2', false, true}, {'4', false, true},
      {'2', true, false},  {'3', true, true},  {'4', true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code + (c.up ? " falling up" : " falling down"));
    std::vector<std::string> rows = {
        "1111111111", "1000000001", "1000000001", "1000000001",
        "1000000001", "1000000001", "1010000001", "1111111111",
    };
    if (c.up) rows[1][2] = c.code; else rows[6][1] = c.code;
    write_stage(1, rows, c.up ? 3 : 2, c.up ? 6 : 2);
    m.sounds.clear();
    start(1);
    m.tick_with({c.up ? VK_SHIFT : VK_LEFT});
    EXPECT_EQ(deaths() > 0, c.dies);
    if (!c.dies) {
      EXPECT_EQ(game.ChY, c.up ? 3 : 6);
    } else {
      EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 0");  // restarted
      EXPECT_EQ(game.FallDir, 1);
    }
  }
}

TEST_F(TickTest, WalkingIntoAnySpikeDies) {
  for (char code : {'2', '3', '4'}) {
    SCOPED_TRACE(std::string("code ") + code);
    std::vector<std::string> rows = kRoom;
    rows[5][2] = code;  // (3, 6), right of the start
    write_stage(1, rows, 2, 6);
    m.sounds.clear();
    m.repaints.clear();
    start(1);
    const int64_t clock = m.now_ns();
    m.tick_with({VK_RIGHT});
    EXPECT_EQ(deaths(), 1);
    EXPECT_EQ(game.ChX, 2);
    EXPECT_EQ(game.ActCount, 0);  // the restart's first action is still to come
    // "-MISS-" shows at once, the restart follows a second later.
    ASSERT_GE(m.repaints.size(), 1u);
    EXPECT_EQ(m.repaints.back().text, "-MISS-");
    EXPECT_EQ(m.now_ns() - clock, 10 * MS + 80 * MS + 1000 * MS);
    EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 1");
  }
}

TEST_F(TickTest, TheRestartedStartIsFallTestedAtOnce) {
  std::vector<std::string> rows = kRoom;
  rows[2][2] = '4';  // (3, 3)
  write_stage(1, rows, 2, 3);  // in the air, spikes to the right
  start(1);
  m.tick_with({VK_RIGHT});
  EXPECT_EQ(deaths(), 1);
  EXPECT_EQ(game.ChX, 2);
  EXPECT_EQ(game.ChY, 6);  // fell from the start as part of the same walk
  EXPECT_EQ(game.ActCount, 0);
}

// A start above a deadly fall would restart and die for ever inside one tick; the second
// death of a walk leaves the character waiting at the start.
TEST_F(TickTest, ASecondDeathInOneWalkEndsIt) {
  std::vector<std::string> rows = kRoom;
  rows[6][1] = '2';  // (2, 7), under the start
  write_stage(1, rows, 2, 2);
  start(1);
  const int64_t clock = m.now_ns();
  m.tick_with({VK_LEFT});
  EXPECT_EQ(deaths(), 2);
  EXPECT_EQ(game.ChX, 2);
  EXPECT_EQ(game.ChY, 2);
  EXPECT_EQ(m.timer_on, 1);
  EXPECT_EQ(m.now_ns() - clock, 10 * MS + 2 * (5 * 80 * MS + 1000 * MS));
  // Every later walk ends the same way, one tick at a time.
  m.tick_with({VK_Q});
  m.tick_with({VK_LEFT});
  EXPECT_EQ(deaths(), 4);
}

TEST_F(TickTest, GivingUpWipesAndRestartsTheStage) {
  std::vector<std::string> rows = kRoom;
  rows[5][6] = '0';
  rows[5][4] = '6';  // (5, 6)
  rows[5][7] = '6';
  write_stage(1, rows, 3, 6);
  start(1);
  m.tick_with({VK_RIGHT});
  m.tick_with({VK_RIGHT});  // takes the star at (5, 6)
  ASSERT_EQ(label(LABEL_MESSAGE), "残☆: 1");
  m.repaints.clear();
  const int lines = m.lines_drawn;
  const int64_t clock = m.now_ns();
  m.tick_with({VK_Q});
  ASSERT_FALSE(m.repaints.empty());
  EXPECT_EQ(m.repaints[0].text, "Give Up");
  EXPECT_EQ(m.lines_drawn - lines, 2 * 2 * 97);
  EXPECT_EQ(m.now_ns() - clock, 10 * MS + 2 * 970 * MS + 100 * MS);
  EXPECT_EQ(game.ChX, 3);
  EXPECT_EQ(game.Map[5][6], TILE_GREEN_STAR);  // back from the file
  EXPECT_EQ(game.StarGot, 0);
  EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 2");
  EXPECT_EQ(game.ActCount, 0);
}

}  // namespace
}  // namespace v2
