// The editor's menu, its two actions, the edit lock and the user stage file's absence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "editor_script.h"
#include "menu_pad_press.h"

namespace {

using platform::VK_DOWN;
using platform::VK_SPACE;
using platform::VK_UP;
using platform::JoystickReading;

TEST(EditorMenu, PointerWrapsBothWaysAndRepeatsEveryFifthOfASecond) {
  GameHarness h(install_editor);
  std::vector<std::pair<uint32_t, int32_t>> seen;  // time, selection, at every change
  EditorScript script(h, {{{VK_DOWN}, 1}, {{}, 1}, {{VK_DOWN}, 1}, {{}, 1}, {{VK_UP}, 1}, {{}, 1}, {{VK_UP}, 3}, {{}, 1}});
  script.observe = [&](GameHarness& run) {
    if (seen.empty() || seen.back().second != editor.menu_selection) seen.push_back({run.host.now_ms(), editor.menu_selection});
  };
  h.run(200);
  // Down: PLAY to EDIT, then wraps to PLAY; up wraps to EDIT; holding up steps on each pass,
  // each after the 0.2 s wait that drawing the pointer takes.
  std::vector<int32_t> selections;
  for (auto [time, selection] : seen) selections.push_back(selection);
  EXPECT_EQ(selections, (std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0}));
  ASSERT_EQ(seen.size(), 7u);
  for (size_t i = 5; i < 7; ++i) EXPECT_GE(seen[i].first - seen[i - 1].first, 200u) << i;
  EXPECT_EQ(h.host.frames.back().pixels.size(), 320u * 240u);
}

TEST(EditorMenu, PlayReadsWithWallsAndEditReadsWithEmptyCells) {
  UserStage first;
  first.start_x = 3;
  first.start_y = 4;
  first.turns[0] = 2;
  first.cells = {{0, 0, 2}, {3, 5, 1}};
  const std::string file = user_file_text({{1, first}});
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int32_t state, border;
  };
  const Case cases[] = {
      {"STAGE PLAY", open_play() + std::vector<Step>{{{}, 1}}, STATE_PLAY, TILE_WALL},
      {"STAGE EDIT", open_editor(), STATE_EDITING, TILE_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    h.write_file("usermap.dat", file);
    EditorScript script(h, c.steps);
    h.run(500);
    EXPECT_EQ(script.last_state, c.state);
    EXPECT_EQ(world.stage_number, 1);
    for (int s = 1; s <= EDITOR_STAGES; ++s) {
      EXPECT_EQ(world.stage_store[s][0][0], c.border);
      EXPECT_EQ(world.stage_store[s][INNER_LAST + 1][INNER_FIRST], c.border);
    }
    EXPECT_EQ(stored(1, 0, 0), 2);
    EXPECT_EQ(stored(1, 3, 5), 1);
    EXPECT_EQ(world.stage_start_x[1], 3);
    EXPECT_EQ(world.stage_turns[1][0], 2);
    EXPECT_EQ(h.read_file("usermap.dat"), file);  // neither action writes
  }
  // Play starts on stage 1 of the file; editing with the cursor in the middle and tile 1.
  EXPECT_EQ(editor.editor_cursor_x, 20);
  EXPECT_EQ(editor.editor_cursor_y, 20);
  EXPECT_EQ(editor.selected_tile, 1);
}

TEST(EditorMenu, LockedFilePlaysButDoesNotOpenTheEditorAndSaysWhy) {
  for (bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "edit" : "play");
    GameHarness h(install_editor);
    h.write_file("usermap.dat", user_file_text({}, "1"));
    int32_t most = STATE_MENU;
    EditorScript script(h, (edit ? open_editor() : open_play()) + std::vector<Step>{{{}, 5}});
    script.observe = [&](GameHarness&) {
      if (shell.game_state != STATE_MENU && shell.game_state != STATE_NEW_GAME) most = shell.game_state;
    };
    testing::internal::CaptureStderr();
    h.run(edit ? 40 : 200);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(most, edit ? STATE_MENU : STATE_PLAY);
    EXPECT_EQ(editor.edit_lock, 1);
    EXPECT_EQ(said, edit ? "usermap.dat is locked against editing: its last number is 1, not 0\n" : "");
  }
}

TEST(EditorMenu, MissingFileEditsTenNewStagesAndPlaysNothing) {
  {
    GameHarness h(install_editor);
    EditorScript script(h, open_play() + std::vector<Step>{{{}, 3}});
    h.run(100);
    EXPECT_EQ(script.last_state, STATE_MENU);
    EXPECT_FALSE(h.exists("usermap.dat"));
  }
  GameHarness h(install_editor);
  EditorScript script(h, open_editor() + std::vector<Step>{{{platform::VK_F7}, 1}, {{}, 2}});
  h.run(100);
  EXPECT_EQ(script.last_state, STATE_MENU);
  EXPECT_EQ(editor.menu_selection, EDITOR_MENU_EDIT);  // F7 comes back to the same line
  EXPECT_FALSE(h.exists("usermap.dat"));
  for (int s = 1; s <= EDITOR_STAGES; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(world.stage_start_x[s], 10);
    EXPECT_EQ(world.stage_start_y[s], 10);
    EXPECT_EQ(world.stage_turns[s][0], 0);
    EXPECT_EQ(world.stage_turns[s][1], 10);
    EXPECT_EQ(world.stage_turns[s][2], 0);
  }
}

TEST(EditorMenu, FileThatCannotBeReadIsNamedWithTheReason) {
  struct Case {
    const char* name;
    bool folder;  // usermap.dat is a folder; else there is none
    const char* line;
  };
  const Case cases[] = {
      {"missing", false, "cannot read usermap.dat: No such file or directory\n"},
      {"a folder", true, "cannot read usermap.dat: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool edit : {false, true}) {
      SCOPED_TRACE(edit ? "edit" : "play");
      GameHarness h(install_editor);
      if (c.folder) std::filesystem::create_directory(h.path("usermap.dat"));
      EditorScript script(h, (edit ? open_editor() : open_play()) + std::vector<Step>{{{}, 3}});
      testing::internal::CaptureStderr();
      h.run(300);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(script.last_state, edit ? STATE_EDITING : STATE_MENU);  // edited as ten new stages
      EXPECT_EQ(said, c.line);
      EXPECT_EQ(std::filesystem::is_directory(h.path("usermap.dat")), c.folder);
    }
  }
}

TEST(EditorMenu, PadChoosesInTheMenuAndDoesNothingInTheEditor) {
  GameHarness h(install_editor);
  h.write_file("usermap.dat", user_file_text({}));
  auto pad = [&](uint32_t y, uint32_t buttons) {
    const JoystickReading r{32767, y, buttons};
    h.host.set_joystick(0, &r);
  };
  pad(32767, 0);
  const uint32_t DOWN = 65535, BUTTON_2 = 1u << 1;
  // Down on the pad, then button 2 (STAGE EDIT); in the editor the pad held down with button 2.
  const std::vector<std::pair<uint32_t, uint32_t>> moves = {{DOWN, 0}, {32767, 0}, {32767, BUTTON_2}, {32767, 0}};
  size_t next = 0;
  int menu_passes = 0, edit_passes = 0;
  h.frame_ms = 50;
  h.each_frame = [&](GameHarness& run, int) {
    menu_passes = in_menu() ? menu_passes + 1 : 0;
    if (editing()) {
      pad(DOWN, BUTTON_2);
      if (++edit_passes == 10) run.stop();
    } else if (menu_passes >= 2 && next < moves.size()) {
      pad(moves[next].first, moves[next].second);
      ++next;
    }
  };
  h.run(200);
  EXPECT_EQ(edit_passes, 10);
  EXPECT_EQ(editor.editor_cursor_y, 20);
  EXPECT_EQ(stored(1, 10, 10), 0);
}

TEST(EditorMenu, ThePadButtonThatPicksStagePlayTurnsOnlyOnceLetGo) {
  // Button 2 picks STAGE PLAY and is also C: held on into play it must not spend stage 1's one
  // quarter turn.
  GameHarness h(install_editor);
  UserStage one;
  one.turns[0] = 1;
  one.cells = {{0, 0, TILE_ITEM}};
  h.write_file("usermap.dat", user_file_text({{1, one}}));
  MenuPadPress press;
  press.install(h, [](GameHarness& run, int) { run.stop(); });
  h.run(2000);
  ASSERT_EQ(press.state_then, STATE_PLAY);
  EXPECT_EQ(press.orientation_while_held, std::vector<int32_t>(MenuPadPress::HELD_FRAMES - 1, 0));
  EXPECT_EQ(press.turns_left_then, 1);
}

TEST(EditorMenu, FileThatEndsEarlyKeepsWhatItDoesNotHold) {
  // Stage 1's header and its first row; nothing after.
  std::string file = "1 2 3 4 5\n2 2";
  GameHarness h(install_editor);
  h.write_file("usermap.dat", file);
  EditorScript script(h, open_editor());
  h.run(100);
  EXPECT_EQ(script.last_state, STATE_EDITING);  // the lock kept its 0
  EXPECT_EQ(world.stage_start_x[1], 1);
  EXPECT_EQ(world.stage_turns[1][2], 5);
  EXPECT_EQ(stored(1, 0, 0), 2);
  EXPECT_EQ(stored(1, 1, 0), 2);
  EXPECT_EQ(stored(1, 2, 0), 0);  // fill
  EXPECT_EQ(world.stage_start_x[2], 0);  // never read: as at load
}

TEST(EditorMenu, DamagedFileIsNamedOnStandardErrorAndOneWithoutNumbersPlaysNothing) {
  const std::string whole = user_file_text({});
  struct Case {
    const char* name;
    std::string file;
    const char* line;     // said once, and nothing else
    int32_t play_state;   // where STAGE PLAY leads
  };
  const Case cases[] = {
      {"whole", whole, nullptr, STATE_PLAY},
      {"no trailer", user_file_text({}, ""), nullptr, STATE_PLAY},
      {"empty", "", "usermap.dat holds no stages\n", STATE_MENU},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "usermap.dat holds no stages\n", STATE_MENU},
      {"cut in stage 3", whole.substr(0, whole.size() * 25 / 100),
       "usermap.dat is cut short or damaged at byte", STATE_PLAY},
      {"garbage in stage 1", "1 2 3 4 5\n2 2 x 1 1", "usermap.dat is cut short or damaged at byte 14: stages 1 to 10",
       STATE_PLAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool edit : {false, true}) {
      SCOPED_TRACE(edit ? "edit" : "play");
      GameHarness h(install_editor);
      h.write_file("usermap.dat", c.file);
      EditorScript script(h, (edit ? open_editor() : open_play()) + std::vector<Step>{{{}, 3}});
      testing::internal::CaptureStderr();
      h.run(300);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(script.last_state, edit ? STATE_EDITING : c.play_state);
      EXPECT_EQ(h.read_file("usermap.dat"), c.file);  // reading never writes
      if (!c.line) {
        EXPECT_EQ(said, "");
        continue;
      }
      EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      if (c.play_state == STATE_MENU && edit) {  // edited as ten new stages, as without a file
        EXPECT_EQ(world.stage_start_x[1], 10);
        EXPECT_EQ(world.stage_turns[10][1], 10);
      }
    }
  }
}

TEST(EditorMenu, WithoutSoundOutputItSaysSoOnceAndTheMenuRuns) {
  GameHarness h(install_editor);
  h.host.audio_available = false;
  h.write_file("usermap.dat", user_file_text({}));
  EditorScript script(h, open_editor() + std::vector<Step>{{{}, 2}});
  testing::internal::CaptureStderr();
  h.run(300);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(script.last_state, STATE_EDITING);
  EXPECT_EQ(said, "no sound output: the program plays without sound\n");
}

}  // namespace
