// What the game puts on the screen, checked against the pictures it copies from.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/display.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/display_device.h"
#include "platform/keys.h"
#include "player.h"
#include "slot_picture.h"
#include "stage_fixture.h"

namespace {

// Pixels that differ between two frames inside (x, y)-(x + w, y + h).
int changed(const platform::CapturedFrame& a, const platform::CapturedFrame& b, int x, int y, int w, int h) {
  int count = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) count += a.pixels[j * a.width + i] != b.pixels[j * b.width + i];
  return count;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::map<int, FixtureStage> stages;
    stages[1].start_x = 2;
    stages[1].cells = {{1, 18, TILE_HAZARD}, {4, 18, TILE_ITEM}, {6, 18, TILE_ITEM}};
    stages[50].cells = {{2, 18, TILE_ITEM}};
    h.write_file("data/stage.dat", stage_file_text(stages));
    h.host.keep_frames = 4000;
  }
  // Takes the pictures once the program has loaded them.
  void keep_pictures() {
    if (sheet.width) return;
    sheet = copy_slot(2);
    title = copy_slot(3);
    final_picture = copy_slot(7);
  }
  bool pictures_ready() const { return sheet.width == 200 && title.width == 200 && final_picture.width == 320; }
  // The last frame kept that shows the play screen's panel heading, or null.
  const platform::CapturedFrame* last_play_screen() const {
    const platform::CapturedFrame* screen = nullptr;
    for (const auto& f : h.host.frames)
      if (differences(f, 240, 0, sheet, 0, 60, 80, 40, false) == 0) screen = &f;
    return screen;
  }
  GameHarness h;
  Picture sheet, title, final_picture;
};

TEST_F(ScreenTest, TitleStandsWholeForASecond) {
  h.each_frame = [&](GameHarness& run, int) {
    keep_pictures();
    if (run.frames == 1) run.stop();  // the first pass ran the set-up with its title
  };
  h.run(10);
  ASSERT_TRUE(pictures_ready());
  ASSERT_GE(h.host.frames.size(), 9u);
  const auto& stand = h.host.frames[8];  // after the eight passes that sharpen it
  EXPECT_EQ(differences(stand, 60, 95, title, 0, 0, 200, 50, false), 0);
  EXPECT_EQ(h.host.frames[9].time_ms - stand.time_ms, 1000u);
}

TEST_F(ScreenTest, MenuShowsTheSoundAndLightSwitches) {
  using platform::VK_DOWN;
  using platform::VK_SPACE;
  Player player(h, {{When::menu, VK_DOWN}, {When::menu, VK_DOWN}, {When::menu, VK_SPACE}, {When::menu, VK_DOWN},
                    {When::menu, VK_SPACE}, {When::menu, VK_SPACE}});
  h.run(2000);
  const auto& seen = player.seen;
  ASSERT_EQ(seen.size(), 7u);
  ASSERT_EQ(seen[0].frame.width, 320);
  auto sound_text = [&](int i, int j) { return changed(seen[i].frame, seen[j].frame, 170, 168, 40, 16); };
  auto light_text = [&](int i, int j) { return changed(seen[i].frame, seen[j].frame, 170, 188, 40, 16); };
  auto labels = [&](int i, int j) { return changed(seen[i].frame, seen[j].frame, 120, 128, 50, 76); };
  EXPECT_GT(sound_text(0, 3), 0);  // ON, then OFF
  EXPECT_EQ(light_text(0, 3), 0);
  EXPECT_EQ(sound_text(3, 5), 0);
  EXPECT_GT(light_text(3, 5), 0);  // 6, then 5
  EXPECT_EQ(light_text(0, 6), 0);  // and back
  EXPECT_EQ(labels(0, 6), 0);
  // The text is really there: the switch column is not blank.
  int lit = 0;
  for (int j = 168; j < 184; ++j)
    for (int i = 170; i < 210; ++i) lit += seen[0].frame.pixels[j * 320 + i] != 0;
  EXPECT_GT(lit, 10);
}

TEST_F(ScreenTest, PlayScreenShowsHeadingMinimapAndCounts) {
  int rests = 0;
  h.each_frame = [&](GameHarness& run, int) {
    keep_pictures();
    run.host.release_all_keys();
    if (shell.game_state == STATE_MENU && run.frames > 3) run.host.set_key(platform::VK_SPACE, true);
    if (!GameHarness::at_rest()) return;
    if (++rests == 3) run.stop();
    else run.host.set_key(platform::VK_RIGHT, true);
  };
  h.run(5000);
  ASSERT_TRUE(pictures_ready());
  // The last play screen: after two steps right the first item is gone.
  const platform::CapturedFrame* screen = last_play_screen();
  ASSERT_NE(screen, nullptr) << "no frame with the panel heading";
  auto minimap_cell = [&](int i, int j, int code) {
    return differences(*screen, 240 + 4 * i, 160 + 4 * j, sheet, 80 + 4 * code, 60, 4, 4, false);
  };
  EXPECT_EQ(minimap_cell(0, 0, TILE_WALL), 0);
  EXPECT_EQ(minimap_cell(1, 18, TILE_HAZARD), 0);
  EXPECT_EQ(minimap_cell(2, 18, TILE_EMPTY), 0);
  EXPECT_EQ(minimap_cell(6, 18, TILE_ITEM), 0);
  // The orientation marker covers the piece's cell (grid 14, 28, where the item was).
  EXPECT_EQ(differences(*screen, 200 + 4 * 14, 120 + 4 * 28, sheet, 120, 60, 4, 4, true), 0);
  EXPECT_NE(minimap_cell(4, 18, TILE_ITEM), 0);
  // One item left: its icon and the digit 1; no turn icons.
  EXPECT_EQ(differences(*screen, 260, 130, sheet, 180, 40, 20, 20, true), 0);
  EXPECT_EQ(differences(*screen, 285, 130, sheet, 0, 20, 20, 20, true), 0);
  EXPECT_NE(differences(*screen, 260, 60, sheet, 120, 40, 20, 20, true), 0);
}

// At rest the same screen is presented again without drawing it; it is drawn again when
// something else wrote into the back buffer, and when what it shows changed.
TEST_F(ScreenTest, ARestingScreenIsDrawnAgainOnlyWhenItOrTheBackBufferChanged) {
  int rests = 0;
  uint64_t writes = 0;
  std::vector<uint8_t> resting;
  h.each_frame = [&](GameHarness& run, int) {
    run.host.release_all_keys();
    if (shell.game_state == STATE_MENU && run.frames > 3) run.host.set_key(platform::VK_SPACE, true);
    if (!GameHarness::at_rest()) return;
    const std::vector<uint8_t>& shown = run.host.frames.back().pixels;
    switch (++rests) {
      case 3:  // drawn whole by now
        resting = shown;
        writes = platform::surface_writes(display.back_buffer);
        break;
      case 4:
        EXPECT_EQ(platform::surface_writes(display.back_buffer), writes) << "the unchanged screen was drawn";
        EXPECT_EQ(shown, resting);
        {
          const platform::Rect in_the_view{100, 100, 140, 140};
          platform::surface_fill(display.back_buffer, &in_the_view, 77);
        }
        break;
      case 5:
        EXPECT_EQ(shown, resting) << "the back buffer was written and the screen not drawn again";
        world.items_left += 1;
        break;
      case 6:
        EXPECT_NE(shown, resting) << "the item count changed and the screen was not drawn again";
        run.stop();
        break;
    }
  };
  h.run(5000);
  EXPECT_EQ(rests, 6);
}

// An allowance of 10 is unlimited and shows the infinity sign of the count 10; ten or more
// items still show a plain "10".
TEST_F(ScreenTest, UnlimitedTurnsAndTenItemsOrMore) {
  std::map<int, FixtureStage> stages;
  stages[1].turns[0] = 10;
  stages[1].turns[1] = 3;
  for (int x = 3; x < 15; ++x) stages[1].cells.push_back({x, 10, TILE_ITEM});
  h.write_file("data/stage.dat", stage_file_text(stages));
  int rests = 0;
  h.each_frame = [&](GameHarness& run, int) {
    keep_pictures();
    run.host.release_all_keys();
    if (shell.game_state == STATE_MENU && run.frames > 3) run.host.set_key(platform::VK_SPACE, true);
    if (GameHarness::at_rest() && ++rests == 3) run.stop();  // the play screen drawn and shown
  };
  h.run(5000);
  ASSERT_TRUE(pictures_ready());
  const platform::CapturedFrame* screen = last_play_screen();
  ASSERT_NE(screen, nullptr) << "no frame with the panel heading";
  EXPECT_EQ(differences(*screen, 285, 60, sheet, 180, 20, 20, 20, true), 0);  // C: the count 10
  EXPECT_EQ(differences(*screen, 285, 80, sheet, 40, 20, 20, 20, true), 0);   // X: 3
  EXPECT_EQ(differences(*screen, 285, 130, sheet, 140, 100, 20, 20, true), 0);
  EXPECT_NE(differences(*screen, 285, 130, sheet, 180, 20, 20, 20, true), 0);  // not the infinity sign
}

TEST_F(ScreenTest, MissClearAndFinalPictures) {
  h.write_file("data/save.dat", "50 " + std::to_string(check_value(50)));
  int step = 0;
  h.each_frame = [&](GameHarness& run, int) {
    keep_pictures();
    run.host.release_all_keys();
    if (shell.game_state == STATE_MENU && run.frames > 3) {
      // Down to CONTINUE, then choose it.
      run.host.set_key(step++ == 0 ? platform::VK_DOWN : platform::VK_SPACE, true);
      return;
    }
    if (GameHarness::at_rest()) run.host.set_key(step++ == 2 ? 'Q' : platform::VK_RIGHT, true);
  };
  h.each_wait = [&](GameHarness& run) {
    if (world.stage_number > GAME_STAGES) run.host.set_key(platform::VK_SPACE, true);
  };
  EXPECT_EQ(h.run(5000), 1);
  ASSERT_TRUE(pictures_ready());
  int miss_frames = 0, clear_frames = 0;
  for (const auto& f : h.host.frames) {
    if (differences(f, 60, 100, sheet, 0, 140, 120, 40, true) == 0) ++miss_frames;
    if (differences(f, 50, 100, sheet, 0, 100, 140, 40, true) == 0) ++clear_frames;
  }
  EXPECT_GE(miss_frames, 4);
  EXPECT_GE(clear_frames, 4);
  // The closing picture is the last frame shown before the shutdown clears the screen.
  ASSERT_GE(h.host.frames.size(), 2u);
  const auto& closing = h.host.frames[h.host.frames.size() - 2];
  EXPECT_EQ(differences(closing, 0, 0, final_picture, 0, 0, 320, 240, false), 0);
}

}  // namespace
