// What the editor's menu and editing screen show, against the pictures they copy from and,
// for the labels, against fixture frames (VX_UPDATE_FIXTURES=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor_script.h"
#include "engine/display/display.h"
#include "frame_fixture.h"
#include "platform/display_device.h"
#include "slot_picture.h"

namespace {

using namespace platform;

// Pixels that differ between two frames inside (x1, y1)-(x2, y2), and outside it.
int changed(const CapturedFrame& a, const CapturedFrame& b, int x1, int y1, int x2, int y2, bool outside = false) {
  int count = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool in = x >= x1 && x < x2 && y >= y1 && y < y2;
      if (in != outside) count += frame_at(a, x, y) != frame_at(b, x, y);
    }
  return count;
}

// Runs the steps, keeping the frame shown at the start of each pass in which `take` holds.
struct Shots {
  std::vector<CapturedFrame> frames;
  Picture sheet, title;
};
Shots run_and_take(GameHarness& h, const std::string& file, const std::vector<Step>& steps,
                   const std::function<bool(EditorScript&)>& take) {
  Shots shots;
  if (!file.empty()) h.write_file("usermap.dat", file);
  EditorScript script(h, steps);
  script.observe = [&](GameHarness& run) {
    if (!shots.sheet.width) {
      shots.sheet = copy_slot(2);
      shots.title = copy_slot(6);
    }
    if (!run.host.frames.empty() && take(script)) shots.frames.push_back(run.host.frames.back());
  };
  h.run(2000);
  return shots;
}

TEST(EditorScreen, MenuShowsTitleEntriesAndThePointer) {
  GameHarness h(install_editor);
  int menu_frames = 0, line = 0;
  // The menu with the first line chosen, and after Down with the second.
  Shots shots = run_and_take(h, "", {{{}, 3}, {{VK_DOWN}, 1}, {{}, 3}}, [&](EditorScript&) {
    if (!in_menu() || ++menu_frames < 3 || editor.menu_selection != line) return false;
    ++line;
    return true;
  });
  ASSERT_EQ(shots.frames.size(), 2u);
  ASSERT_EQ(shots.sheet.width, 200);
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const CapturedFrame& f = shots.frames[line];
    EXPECT_EQ(differences(f, 0, 30, shots.title, 0, 0, 320, 80, true), 0);
    EXPECT_EQ(differences(f, 105, 151 + 20 * line, shots.sheet, 190, 60, 10, 10, true), 0);
    EXPECT_GT(differences(f, 105, 171 - 20 * line, shots.sheet, 190, 60, 10, 10, true), 0);  // no pointer there
  }
  Fixture fixture("menu");
  fixture.add("StageEditor + Player", shots.frames[0], 150, 100, 120, 12);
  fixture.add("STAGE PLAY", shots.frames[0], 120, 150, 60, 12);
  fixture.add("STAGE EDIT", shots.frames[0], 120, 170, 60, 12);
  EXPECT_TRUE(fixture.matches());
}

TEST(EditorScreen, MenuSaysWhyAnActionLeftItShowingUntilThePointerMoves) {
  // The menu frame after the action (and the pause it takes), and after Down.
  struct Case {
    const char* name;
    std::string file;  // empty: none
    std::vector<Step> action;
    bool said;  // the line under the entries shows
  };
  const Case cases[] = {
      {"no file: STAGE PLAY", "", open_play(), true},
      {"no numbers: STAGE PLAY", std::string("\xff\xfe\x31\0 \0", 6), open_play(), true},
      {"locked: STAGE EDIT", user_file_text({}, "1"), {{{VK_DOWN}, 1}, {{VK_SPACE}, 1}}, true},
      {"no file: STAGE EDIT then F7", "", open_editor() + std::vector<Step>{{{VK_F7}, 1}}, false},
  };
  Fixture fixture("menu_refusals");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    int quiet = 0;
    size_t taken_after = 0;
    Shots shots = run_and_take(h, c.file, c.action + std::vector<Step>{{{}, 12}, {{VK_DOWN}, 1}, {{}, 12}},
                               [&](EditorScript& script) {
                                 // The last frame of each pause, once the menu is drawn again.
                                 if (!in_menu() || script.begun == taken_after) return false;
                                 if (script.begun != c.action.size() + 1 && script.begun != c.action.size() + 3)
                                   return false;
                                 if (++quiet < 10) return false;
                                 quiet = 0;
                                 taken_after = script.begun;
                                 return true;
                               });
    ASSERT_EQ(shots.frames.size(), 2u);
    int lit = 0;
    for (int y = 195; y < 215; ++y)
      for (int x = 100; x < 280; ++x) lit += frame_at(shots.frames[0], x, y) != frame_at(shots.frames[1], x, y);
    EXPECT_EQ(lit > 0, c.said);  // and gone after Down
    if (c.said) fixture.add(c.name, shots.frames[0], 120, 200, 132, 12);
  }
  EXPECT_TRUE(fixture.matches());
}

TEST(EditorScreen, EditorScreenDrawsEveryPartWhereItBelongs) {
  UserStage s;
  s.start_x = 3;
  s.start_y = 4;
  s.turns[0] = 0;
  s.turns[1] = 7;
  s.turns[2] = 10;
  s.cells = {{0, 0, 1}, {1, 1, 2}, {2, 1, 3}, {5, 5, 9}, {6, 5, 5}, {19, 19, 8}, {0, 19, 10}, {1, 19, -3}};
  GameHarness h(install_editor);
  int passes = 0;
  Shots shots = run_and_take(h, user_file_text({{1, s}}), open_editor() + std::vector<Step>{{{}, 3}},
                             [&](EditorScript&) { return editing() && ++passes == 2; });
  ASSERT_EQ(shots.frames.size(), 1u);
  const CapturedFrame& f = shots.frames[0];
  const Picture& sheet = shots.sheet;
  struct Cell {
    int x, y, code;
  };
  // Map cells at half scale (the cursor sits on (10, 10), the start on (3, 4)).
  for (const Cell c : {Cell{0, 0, 1}, Cell{5, 5, 9}, Cell{1, 1, 2}, Cell{2, 1, 3}, Cell{6, 5, 5}, Cell{19, 19, 8},
                       Cell{7, 7, 0}, Cell{19, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(differences(f, 10 + 10 * c.x, 40 + 10 * c.y, sheet, 100 + 10 * c.code, 70, 10, 10), 0);
  }
  // Other codes draw what the offsets give: 10 lies beyond the sheet and draws nothing (the
  // cleared screen shows); -3 lands inside it, on part of the heading.
  int lit = 0;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) lit += frame_at(f, 10 + i, 230 + j) != 0;
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(differences(f, 20, 230, sheet, 70, 70, 10, 10), 0);
  EXPECT_EQ(differences(f, 40, 80, sheet, 110, 80, 10, 10), 0);            // start marker
  EXPECT_EQ(differences(f, 110, 140, sheet, 100, 80, 10, 10, true), 0);    // cursor ring
  EXPECT_EQ(frame_at(f, 115, 145), sheet.at(100 + 5, 75));                // the tile shows through it
  EXPECT_EQ(differences(f, 10, 0, sheet, 0, 0, 200, 20), 0);               // palette
  EXPECT_EQ(differences(f, 230, 0, sheet, 0, 60, 80, 40), 0);              // badge
  const int counts[3] = {0, 7, 10};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(differences(f, 295, 196 + 15 * i, sheet, 90 + 10 * counts[i], 90, 10, 10), 0) << i;

  Fixture fixture("editor_labels");
  fixture.add("digits under the palette", f, 10, 20, 200, 10);
  fixture.add("pointer under tile 1", f, 20, 30, 40, 11);
  fixture.add("F 1", f, 220, 60, 100, 12);
  fixture.add("F 8", f, 220, 165, 100, 12);
  fixture.add("C", f, 220, 195, 75, 12);
  fixture.add("STAGE 1", f, 248, 40, 72, 14);
  EXPECT_TRUE(fixture.matches());
}

TEST(EditorScreen, StageNumberPointerAndNoticeRedrawOnlyTheirPlaces) {
  GameHarness h(install_editor);
  // Frames: stage 1; stage 10 (F1); stage 1 again (F2); tile 2 (Shift); after a failed save.
  std::vector<Step> steps =
      open_editor() + std::vector<Step>{{{}, 2},         {{VK_F1}, 1}, {{}, 8},      {{VK_F2}, 1}, {{}, 8},
                                        {{VK_SHIFT}, 1}, {{}, 8},      {{VK_F6}, 1}, {{}, 2}};
  size_t last_taken = 0;
  UserStage floored;  // F6's clean-up finds nothing to change
  floored.cells = {{10, 11, 1}};
  // A write-protected file is not replaced: the save fails.
  h.write_file("usermap.dat", user_file_text({{1, floored}}));
  std::filesystem::permissions(h.path("usermap.dat"), std::filesystem::perms(0444));
  Shots shots = run_and_take(h, "", steps, [&](EditorScript& script) {
    // The pass after each key step and before the next one.
    const bool take = editing() && script.begun > 3 && script.begun % 2 == 0 && script.begun != last_taken;
    if (take) last_taken = script.begun;
    return take;
  });
  ASSERT_EQ(shots.frames.size(), 5u);
  const auto& first = shots.frames[0];
  const auto& ten = shots.frames[1];
  const auto& back = shots.frames[2];
  const auto& tile2 = shots.frames[3];
  const auto& notice = shots.frames[4];
  EXPECT_GT(changed(first, ten, 248, 40, 320, 56), 0);
  EXPECT_EQ(changed(first, back, 0, 0, 320, 240), 0);  // the trailing space blanked the 0 of 10
  // The pointer's line: the blanked row, and the bottom row of the 10-pixel face's 11-row cell.
  EXPECT_GT(changed(back, tile2, 10, 30, 220, 41), 0);
  EXPECT_EQ(changed(back, tile2, 10, 30, 220, 41, true), 0);
  // The notice of the failed save covers nothing that the screen shows.
  EXPECT_GT(changed(tile2, notice, 210, 40, 248, 60), 0);
  EXPECT_EQ(changed(tile2, notice, 210, 40, 248, 60, true), 0);
}

// At rest the editor screen is presented again without drawing it; it is drawn again when
// something else wrote into the back buffer, and when what it shows changed (the cursor).
TEST(EditorScreen, ARestingScreenIsDrawnAgainOnlyWhenItOrTheBackBufferChanged) {
  GameHarness h(install_editor);
  const std::vector<Step> steps = open_editor() + std::vector<Step>{{{}, 12}, {{VK_RIGHT}, 1}, {{}, 3}};
  EditorScript script(h, steps);
  int passes = 0;
  uint64_t writes = 0;
  std::vector<uint8_t> resting;
  script.observe = [&](GameHarness& run) {
    if (!editing() || run.host.frames.empty()) return;
    const std::vector<uint8_t>& shown = run.host.frames.back().pixels;
    switch (++passes) {
      case 8:  // the verdict has settled
        resting = shown;
        writes = surface_writes(display.back_buffer);
        break;
      case 9: {
        EXPECT_EQ(surface_writes(display.back_buffer), writes) << "the unchanged screen was drawn";
        const Rect in_the_map{20, 50, 60, 90};
        surface_fill(display.back_buffer, &in_the_map, 77);
        break;
      }
      case 10:
        EXPECT_EQ(shown, resting) << "the back buffer was written and the screen not drawn again";
        break;
    }
  };
  h.run(2000);
  ASSERT_GE(passes, 14);
  EXPECT_NE(h.host.frames.back().pixels, resting) << "the cursor moved and the screen was not drawn again";
}

}  // namespace
