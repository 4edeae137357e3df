// vextor3 run whole on the headless host: the title, the menu, play and the save file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/display/display.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "menu_pad_press.h"
#include "platform/keys.h"
#include "player.h"
#include "stage_fixture.h"

namespace {

using platform::VK_DOWN;
using platform::VK_LEFT;
using platform::VK_RIGHT;
using platform::VK_SPACE;
using platform::VK_UP;

// Stage 1: items two and four cells right of the start, a hazard just left of it.
// Stage 2: an empty box for turning, one quarter turn and unlimited half turns.
// Stage 3: a code-3 item, a switch and an item in a row, and the four directional hazards.
// Stage 4: no walls at all, unlimited quarter turns: the piece falls to the grid's edge.
// Stage 5: codes the game does not know either side of the start, and negative allowances.
// Stage 50: one item right of the start.
std::map<int, FixtureStage> fixture_stages() {
  std::map<int, FixtureStage> stages;
  stages[1].start_x = 2;
  stages[1].cells = {{1, 18, TILE_HAZARD}, {4, 18, TILE_ITEM}, {6, 18, TILE_ITEM}};
  stages[2].turns[0] = 1;
  stages[2].turns[1] = 10;
  stages[2].cells = {{10, 10, TILE_ITEM}};
  stages[3].start_x = 2;
  stages[3].cells = {{3, 18, TILE_TURN_ITEM}, {5, 18, TILE_SWITCH}, {7, 18, TILE_ITEM},
                     {10, 5, 5}, {11, 5, 6}, {12, 5, 7}, {13, 5, 8}};
  stages[4].walled = false;
  stages[4].start_x = 5;
  stages[4].start_y = 5;
  stages[4].turns[0] = 10;
  stages[4].cells = {{0, 0, TILE_ITEM}};
  stages[5].start_x = 2;
  stages[5].turns[0] = -5;
  stages[5].turns[1] = -1;
  stages[5].cells = {{1, 18, -3}, {3, 18, 77}, {9, 9, TILE_ITEM}};
  stages[50].cells = {{2, 18, TILE_ITEM}};
  return stages;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { h.write_file("data/stage.dat", stage_file_text(fixture_stages())); }
  // Runs the presses; when `continue_from` is given, the run starts there by CONTINUE.
  std::vector<Snapshot> play(std::vector<Press> presses, int continue_from = 0) {
    if (continue_from > 0) {
      h.write_file("data/save.dat", std::to_string(continue_from) + " " + std::to_string(check_value(continue_from)));
      presses.insert(presses.begin(), {{When::menu, VK_DOWN}, {When::menu, VK_SPACE}});
    }
    Player player(h, std::move(presses));
    result = h.run(20000);
    EXPECT_FALSE(h.hit_limit);
    return player.seen;
  }
  GameHarness h;
  int result = -1;
};

TEST_F(GameTest, TitleThenMenu) {
  std::vector<int32_t> states;
  uint64_t presents_at_menu = 0;
  uint32_t clock_at_menu = 0;
  h.each_frame = [&](GameHarness& run, int) {
    if (shell.game_state == STATE_MENU && states.back() != STATE_MENU) {
      presents_at_menu = run.host.presents;
      clock_at_menu = run.host.now_ms();
    }
    states.push_back(shell.game_state);
    if (states.size() == 6) run.stop();
  };
  EXPECT_EQ(h.run(100), 1);
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0], STATE_NEW_GAME);
  for (size_t i = 1; i < states.size(); ++i) EXPECT_EQ(states[i], STATE_MENU);
  // Eight passes in, the title, eight passes out, the cleared screen: 2.3 s in all.
  EXPECT_EQ(presents_at_menu, 18u);
  EXPECT_GE(clock_at_menu, 2300u);
  EXPECT_EQ(game_front.menu_cursor, MENU_START);
  EXPECT_EQ(h.host.presents, 18u + 5u);  // the menu is drawn on every pass
  EXPECT_FALSE(h.host.window_open);      // closed through the normal shutdown
}

TEST_F(GameTest, StartLoadsStageOne) {
  auto seen = play({{When::menu, VK_SPACE}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].state, STATE_PLAY);
  EXPECT_EQ(seen[1].stage, 1);
  EXPECT_EQ(seen[1].x, 2);
  EXPECT_EQ(seen[1].y, 18);
  EXPECT_EQ(seen[1].items, 2);
  EXPECT_EQ(seen[1].inner(1, 18), TILE_HAZARD);
}

TEST_F(GameTest, MenuCursorWrapsBothWays) {
  auto seen = play({{When::menu, VK_UP}, {When::menu, VK_DOWN}, {When::menu, VK_DOWN}, {When::menu, VK_DOWN},
                    {When::menu, VK_DOWN}, {When::menu, VK_DOWN}});
  const int32_t expected[] = {MENU_START, MENU_LIGHT, MENU_START, MENU_CONTINUE, MENU_SOUND, MENU_LIGHT, MENU_START};
  ASSERT_EQ(seen.size(), 7u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].cursor, expected[i]) << "after press " << i;
  // Each step of the cursor holds the menu for 0.2 s.
  EXPECT_GE(seen[2].time_ms - seen[1].time_ms, 200u);
}

TEST_F(GameTest, SoundAndLightToggleAndHoldingSpaceSelectsOnce) {
  auto seen = play({{When::menu, VK_DOWN}, {When::menu, VK_DOWN}, {When::menu, VK_SPACE, 10},
                    {When::menu, VK_SPACE}, {When::menu, VK_DOWN}, {When::menu, VK_SPACE}});
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[3].cursor, MENU_SOUND);
  EXPECT_EQ(seen[3].sound_off, 1);  // ten passes held, one toggle
  EXPECT_EQ(seen[4].sound_off, 0);
  EXPECT_EQ(seen[6].cursor, MENU_LIGHT);
  EXPECT_EQ(seen[6].light, 1);
  EXPECT_EQ(seen[6].state, STATE_MENU);
}

TEST_F(GameTest, ClearingAStageWritesTheSaveFileAndLoadsTheNext) {
  auto seen = play({{When::menu, VK_SPACE}, {When::rest, VK_RIGHT}, {When::rest, VK_RIGHT}, {When::rest, VK_RIGHT},
                    {When::rest, VK_RIGHT}});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3].x, 4);
  EXPECT_EQ(seen[3].items, 1);
  EXPECT_EQ(seen[3].inner(4, 18), TILE_EMPTY);
  EXPECT_EQ(seen[5].stage, 2);
  EXPECT_EQ(seen[5].x, 1);
  EXPECT_EQ(seen[5].items, 1);
  EXPECT_GE(seen[5].time_ms - seen[4].time_ms, 2400u);  // the clear sequence ran
  EXPECT_EQ(h.read_file("data/save.dat"), "2 17");
  EXPECT_FALSE(h.exists("data/save.dat.new"));
}

TEST_F(GameTest, ContinueStartsFromAValidSaveOnly) {
  // Any save but a valid one starts at stage 1, and standard error names the file unless
  // there simply is none yet.
  const char* const LOOP = "a link to itself, which cannot be opened";
  struct Case {
    const char* save;  // null: no file
    int32_t stage;
  } cases[] = {
      {"2 17", 2}, {"5 11", 5}, {"5 12", 1}, {"2 5", 1}, {"60 20", 1}, {"0 20", 1},
      {"-3 8", 1}, {"", 1},     {"x", 1},    {nullptr, 1}, {LOOP, 1},
  };
  for (const auto& c : cases) {
    const char* name = c.save ? c.save : "no file";
    GameHarness run;
    run.write_file("data/stage.dat", stage_file_text(fixture_stages()));
    if (c.save == LOOP) std::filesystem::create_symlink("save.dat", run.path("data/save.dat"));
    else if (c.save) run.write_file("data/save.dat", c.save);
    Player player(run, {{When::menu, VK_DOWN}, {When::menu, VK_SPACE}});
    testing::internal::CaptureStderr();
    run.run(20000);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(player.seen.size(), 3u) << name;
    EXPECT_EQ(player.seen[2].state, STATE_PLAY);
    EXPECT_EQ(player.seen[2].stage, c.stage) << name;
    const bool named = said.find("cannot read data/save.dat") != std::string::npos;
    EXPECT_EQ(named, c.stage == 1 && c.save != nullptr) << name << ": " << said;
  }
}

TEST_F(GameTest, HazardAndGivingUpRestartTheStage) {
  auto seen = play({{When::menu, VK_SPACE}, {When::rest, VK_RIGHT}, {When::rest, VK_RIGHT}, {When::rest, 'Q'},
                    {When::rest, VK_LEFT}});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3].items, 1);
  for (int i : {4, 5}) {
    EXPECT_EQ(seen[i].stage, 1);
    EXPECT_EQ(seen[i].x, 2);
    EXPECT_EQ(seen[i].items, 2);
    EXPECT_EQ(seen[i].inner(4, 18), TILE_ITEM);
    // Four darkened frames with the picture, four without, 2.4 s in all.
    EXPECT_GE(seen[i].time_ms - seen[i - 1].time_ms, 2400u);
    EXPECT_GE(seen[i].presents - seen[i - 1].presents, 8u);
  }
  EXPECT_FALSE(h.exists("data/save.dat"));
}

TEST_F(GameTest, TurnsEndAtTheirOrientationAndUseTheirAllowance) {
  auto seen = play({{When::rest, 'C'}, {When::rest, 'X'}, {When::rest, 'C'}, {When::rest, 'X'}}, 2);
  ASSERT_EQ(seen.size(), 7u);
  const Snapshot& start = seen[2];
  EXPECT_EQ(start.stage, 2);
  EXPECT_EQ(start.turns[0], 1);
  // A quarter turn: down is now +x, the piece falls against the right wall.
  EXPECT_EQ(seen[3].orientation, 1);
  EXPECT_EQ(seen[3].turns[0], 0);
  EXPECT_EQ(seen[3].x, 18);
  EXPECT_EQ(seen[3].y, 18);
  // A half turn: down is -x; the unlimited allowance stays 10.
  EXPECT_EQ(seen[4].orientation, 3);
  EXPECT_EQ(seen[4].turns[1], 10);
  EXPECT_EQ(seen[4].x, 1);
  // No quarter turns left: C does nothing.
  EXPECT_EQ(seen[5].orientation, 3);
  EXPECT_EQ(seen[5].turns[0], 0);
  EXPECT_EQ(seen[6].orientation, 1);
  EXPECT_EQ(seen[6].turns[1], 10);
}

TEST_F(GameTest, ThePadButtonThatStartsPlayTurnsOnlyOnceLetGo) {
  // Button 2 picks START and is also C: held on into play it must not spend the stage's one
  // quarter turn. Pressed again, it turns.
  std::map<int, FixtureStage> stages;
  stages[1].turns[0] = 1;
  stages[1].cells = {{9, 9, TILE_ITEM}};
  h.write_file("data/stage.dat", stage_file_text(stages));
  MenuPadPress press;
  press.install(h, [](GameHarness& run, int since) {
    if (since == 30) run.host.set_joystick(0, &MenuPadPress::REST);
    if (since == 32) run.host.set_joystick(0, &MenuPadPress::BUTTON_2);
    if (since == 40) run.host.set_joystick(0, &MenuPadPress::REST);
    if (since == 80) run.stop();
  });
  h.run(2000);
  ASSERT_EQ(world.stage_number, 1);
  EXPECT_EQ(press.orientation_while_held, std::vector<int32_t>(MenuPadPress::HELD_FRAMES - 1, 0));
  EXPECT_EQ(press.turns_left_then, 1);
  EXPECT_EQ(world.orientation, 1);
  EXPECT_EQ(world.turns_left[0], 0);
}

TEST_F(GameTest, TurnItemAndSwitchTurnTheDirectionalHazards) {
  auto seen = play({{When::rest, VK_RIGHT}, {When::rest, VK_RIGHT}, {When::rest, VK_RIGHT}}, 3);
  ASSERT_EQ(seen.size(), 6u);
  auto hazards = [](const Snapshot& s) {
    return std::vector<int32_t>{s.inner(10, 5), s.inner(11, 5), s.inner(12, 5), s.inner(13, 5)};
  };
  EXPECT_EQ(hazards(seen[2]), (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(hazards(seen[3]), (std::vector<int32_t>{7, 8, 5, 6}));  // half round
  EXPECT_EQ(seen[3].inner(3, 18), TILE_EMPTY);
  EXPECT_EQ(hazards(seen[5]), (std::vector<int32_t>{8, 5, 6, 7}));  // one step on
  EXPECT_EQ(seen[5].inner(5, 18), TILE_EMPTY);
  EXPECT_EQ(seen[5].items, 1);
}

TEST_F(GameTest, AMissInTheMiddleOfAMoveLeavesTheNextMoveWhole) {
  // Right and back, then left into the hazard (a miss in the middle of the move), a key that
  // does nothing (the long frame after the miss passes), then right: the last move takes as
  // long as the first.
  h.frame_ms = 50;
  auto seen = play({{When::menu, VK_SPACE}, {When::rest, VK_RIGHT}, {When::rest, VK_LEFT}, {When::rest, VK_LEFT},
                    {When::rest, 'A'}, {When::rest, VK_RIGHT}});
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[2].x, 3);
  EXPECT_EQ(seen[4].x, 2);  // the stage started again
  EXPECT_GE(seen[4].time_ms - seen[3].time_ms, 2400u);
  EXPECT_EQ(seen[6].x, 3);
  EXPECT_EQ(seen[6].time_ms - seen[5].time_ms, seen[2].time_ms - seen[1].time_ms);
}

TEST_F(GameTest, OneCellMoveTakesThreeFiftyMillisecondFrames) {
  h.frame_ms = 50;
  std::vector<int32_t> states;
  bool pressed = false;
  h.each_frame = [&](GameHarness& run, int) {
    if (shell.game_state == STATE_MENU && states.size() > 2 && !pressed && run.host.presents > 20) {
      run.host.set_key(VK_SPACE, true);
      return;
    }
    run.host.release_all_keys();
    if (GameHarness::at_rest() && !pressed && core.frame_time == 0.05) {
      run.host.set_key(VK_RIGHT, true);
      pressed = true;
      states.clear();
    }
    states.push_back(shell.game_state);
    if (pressed && states.size() > 6) run.stop();
  };
  h.run(2000);
  ASSERT_TRUE(pressed);
  // The pass that takes the key, three passes of the move, then at rest again.
  EXPECT_EQ(states, (std::vector<int32_t>{STATE_PLAY, STATE_MOVING, STATE_MOVING, STATE_MOVING, STATE_PLAY, STATE_PLAY,
                                          STATE_PLAY}));
  EXPECT_EQ(world.piece_x, INNER_FIRST + 3);
}

TEST_F(GameTest, PlayStaysInsideTheGridWithHostileStages) {
  // No walls: the piece falls out of the inner area and comes to rest on the grid's edge.
  auto seen = play({{When::rest, VK_RIGHT}, {When::rest, 'C'}, {When::rest, VK_LEFT}}, 4);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3].y, GRID_SIZE - 1 - INNER_FIRST);
  EXPECT_EQ(seen[4].x, GRID_SIZE - 1 - INNER_FIRST);
  EXPECT_EQ(seen[5].state, STATE_PLAY);

  // Unknown codes refuse every move; negative allowances allow no turn.
  GameHarness run;
  run.write_file("data/stage.dat", stage_file_text(fixture_stages()));
  run.write_file("data/save.dat", "5 " + std::to_string(check_value(5)));
  Player player(run, {{When::menu, VK_DOWN}, {When::menu, VK_SPACE}, {When::rest, VK_RIGHT}, {When::rest, VK_LEFT},
                      {When::rest, 'C'}, {When::rest, 'X'}});
  run.run(20000);
  ASSERT_EQ(player.seen.size(), 7u);
  for (size_t i = 3; i < 7; ++i) {
    EXPECT_EQ(player.seen[i].x, 2);
    EXPECT_EQ(player.seen[i].orientation, 0);
    EXPECT_EQ(player.seen[i].turns[0], -5);
  }
}

TEST_F(GameTest, TheLastStageEndsTheProgramThroughShutdown) {
  bool final_shown = false;
  h.each_wait = [&](GameHarness& run) {
    if (world.stage_number > GAME_STAGES) {
      final_shown = true;
      run.host.set_key(VK_SPACE, true);
    }
  };
  auto seen = play({{When::rest, VK_RIGHT}}, 50);
  EXPECT_TRUE(final_shown);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shell.game_state, STATE_ENDED);
  EXPECT_FALSE(h.host.window_open);
  EXPECT_EQ(display.ddraw_object, 0);
  EXPECT_EQ(core.report_log, nullptr);
  EXPECT_EQ(h.read_file("data/save.dat"), "50 " + std::to_string(check_value(50)));  // no save after the last
}

}  // namespace
