// Stars: the yellow star's swap of the spikes, falling through stars, the clear the moment
// the last star is taken, and the ending after the last stage.
#include "tests/second/core/core_session.h"

namespace v2 {
namespace {

std::vector<std::string> room() {
  return {
      "1111111111", "1000000001", "1000000001", "1000000001",
      "1000000001", "1000000001", "1111111111", "1111111111",
  };
}

using StarsTest = CoreSession;

TEST_F(StarsTest, AYellowStarSwapsEverySpikeOnceAndTheRulesFollow) {
  auto rows = room();
  rows[1] = "1232323231";
  rows[4] = "1000506001";  // yellow star at (5, 5), a green one at (7, 5)
  rows[5] = "1001300001";  // (5, 6): spikes down, a floor while falling down, under the star
  write_stage(1, rows, 4, 5);
  start(1);
  // Standing on the star's spikes is safe until the swap turns them round.
  m.keep_screens = 1;
  m.tick_with({VK_RIGHT});
  ASSERT_EQ(m.sounds.size(), 2u);
  EXPECT_EQ(m.sounds[0].file_name, "item.wav");
  EXPECT_EQ(m.sounds[1].file_name, "toge.wav");  // fell into the turned spikes
  std::vector<int> radii;
  for (int r = 10; r <= 180; r += 10) radii.push_back(r);
  EXPECT_EQ(m.circle_radii, radii);
  // Each circle is on screen for its pause and gone before the next one.
  const Image& with_circle = m.screens_at_pauses.at(8);  // after the walk's 8 frames
  EXPECT_EQ(with_circle.at(96 + 10, 96), COLOUR_WHITE);
  EXPECT_NE(m.screens_at_pauses.at(9).at(96 + 10, 96), COLOUR_WHITE);
  EXPECT_EQ(m.screens_at_pauses.at(9).at(96 + 20, 96), COLOUR_WHITE);
  m.keep_screens = 0;
  // The restart brought the file's grid back.
  EXPECT_EQ(game.Map[2][2], TILE_SPIKES_UP);
  EXPECT_EQ(game.Map[5][6], TILE_SPIKES_DOWN);
  EXPECT_EQ(game.Map[5][5], TILE_YELLOW_STAR);
  EXPECT_EQ(game.ChX, 4);
}

TEST_F(StarsTest, TheSwapRedrawsEachSpikeCellOnce) {
  auto rows = room();
  rows[1] = "1232323231";
  rows[5] = "1050000061";  // yellow star at (3, 6); a green one keeps the stage open
  write_stage(1, rows, 2, 6);
  start(1);
  m.tick_with({VK_RIGHT});
  for (int column = 2; column <= 9; ++column) {
    EXPECT_EQ(game.Map[column][2], column % 2 == 0 ? TILE_SPIKES_DOWN : TILE_SPIKES_UP) << column;
  }
  EXPECT_EQ(game.Map[3][6], TILE_EMPTY);
  EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 1");
  // In the stage picture the old tile is gone and the new one drawn (the headless tiles of
  // codes 2 and 3 are blocks on rows 4..19 and 6..21 of the cell).
  const Image& stage = m.picture({PictureKind::STAGE, 0});
  const uint32_t floor = m.picture({PictureKind::MAP_PIC, 0}).at(0, 0);
  const int x = 32 * 2 + 64 + 16, y = 32 * 2 + 64;  // cell (2, 2), was 2, now 3
  EXPECT_EQ(stage.at(x, y + 4), floor);
  EXPECT_EQ(stage.at(x, y + 21), m.picture({PictureKind::MAP_PIC, 3}).at(16, 21));
  EXPECT_EQ(game.ViewX, 32 * 3 - 16);
}

TEST_F(StarsTest, AFallCollectsEveryStarItPasses) {
  auto rows = room();
  rows[2][1] = '6';
  rows[3][1] = '6';
  rows[4][1] = '6';
  rows[5][8] = '6';  // (9, 6) keeps the stage open
  write_stage(1, rows, 2, 2);
  start(1);
  const int frames = m.frames_shown;
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.ChY, 6);
  EXPECT_EQ(game.StarGot, 3);
  EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 1");
  EXPECT_EQ(m.sounds.size(), 3u);
  for (const SoundRecord& s : m.sounds) EXPECT_EQ(s.file_name, "item2.wav");
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(game.Map[2][row], TILE_EMPTY);
  EXPECT_EQ(m.frames_shown - frames, 4 * 8);
  // Each star left the stage picture when the character moved on.
  const uint32_t floor = m.picture({PictureKind::MAP_PIC, 0}).at(0, 0);
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(m.picture({PictureKind::STAGE, 0}).at(32 * 2 + 64 + 16, 32 * row + 64 + 20), floor);
  }
}

TEST_F(StarsTest, TheLastStarClearsMidFallAndTheNextStageStarts) {
  auto rows = room();
  rows[2][1] = '6';
  rows[3][1] = '6';
  write_stage(1, rows, 2, 2);
  write_stage(2, room(), 5, 3);  // starts in the air: fall-tested at once
  start(1);
  m.repaints.clear();
  const int lines = m.lines_drawn;
  m.tick_with({VK_LEFT});
  EXPECT_EQ(game.Stage, 2);
  EXPECT_EQ(label(LABEL_STAGE), "STAGE 2");
  EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 0");
  EXPECT_EQ(game.ChX, 5);
  EXPECT_EQ(game.ChY, 6);
  EXPECT_EQ(m.lines_drawn - lines, 2 * 97);

  // Label2: each star, then "CLEAR!" flashing red and yellow three times, 200 ms apart.
  std::vector<RepaintRecord> clear;
  for (const RepaintRecord& r : m.repaints) {
    if (r.label == LABEL_MESSAGE && r.text == "CLEAR!") clear.push_back(r);
  }
  ASSERT_EQ(clear.size(), 7u);
  const uint32_t colours[7] = {COLOUR_YELLOW, COLOUR_RED, COLOUR_YELLOW, COLOUR_RED,
                               COLOUR_YELLOW, COLOUR_RED, COLOUR_YELLOW};
  const int64_t after_ms[7] = {0, 0, 200, 400, 600, 800, 1000};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(clear[i].colour, colours[i]) << i;
    EXPECT_EQ(clear[i].at_ns - clear[0].at_ns, after_ms[i] * MS) << i;
  }
  EXPECT_EQ(m.repaints[0].text, "残☆: 1");
  EXPECT_EQ(m.repaints[1].text, "残☆: 0");
  EXPECT_EQ(m.labels[LABEL_MESSAGE].colour, COLOUR_YELLOW);
}

// A next stage that cannot be read ends the game on the cleared stage: it shows again in
// place of the wipe's black, the keys stop and the Game menu comes back for a new game.
TEST_F(StarsTest, ANextStageThatCannotBeReadEndsTheGameOnTheClearedStage) {
  auto rows = room();
  rows[5][2] = '6';
  write_stage(4, rows, 2, 6);
  m.game_menu_on = 0;
  start(4);
  m.tick_with({VK_RIGHT});
  EXPECT_EQ(game.Stage, 4);
  EXPECT_EQ(label(LABEL_STAGE), "STAGE 4");
  EXPECT_EQ(label(LABEL_MESSAGE), TEXT_NOT_LOADED);
  ASSERT_EQ(m.reports.size(), 1u);
  EXPECT_NE(m.reports[0].find("stage5.dat"), std::string::npos);
  EXPECT_EQ(m.timer_on, 0);
  EXPECT_EQ(m.game_menu_on, 1);
  // The character where it took the star, and the star gone from the stage picture.
  EXPECT_EQ(m.view_screen.pixels, m.view_persistent.pixels);
  const Image& frame = m.picture({PictureKind::FRAME, 0});
  const Image& floor = m.picture({PictureKind::MAP_PIC, 0});
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) ASSERT_EQ(m.view_screen.at(x, y), frame.at(game.ViewX + x, game.ViewY + y));
  const Image& stage = m.picture({PictureKind::STAGE, 0});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(stage.at(32 * 3 + 64 + x, 32 * 6 + 64 + y), floor.at(x, y));
  EXPECT_NE(frame.at(32 * 3 + 64 + 16, 32 * 6 + 64 + 16), floor.at(16, 16));  // the character
  const int frames = m.frames_shown;
  EXPECT_EQ(m.tick_with({VK_LEFT}), 0);
  EXPECT_EQ(m.frames_shown, frames);
  // A new game starts as ever.
  write_stage(1, rows, 2, 6);
  ASSERT_EQ(GameStart(), 1);
  EXPECT_EQ(m.timer_on, 1);
  EXPECT_EQ(m.game_menu_on, 0);
}

// Giving up on a stage whose file went since its start: the stage being played comes back
// from under the wipe and the play goes on.
TEST_F(StarsTest, AGiveUpWhoseStageCannotBeReadGoesOnWithTheStage) {
  auto rows = room();
  rows[5][4] = '6';
  rows[5][8] = '6';
  write_stage(4, rows, 2, 6);
  start(4);
  m.tick_with({VK_RIGHT});
  const Image before = m.view_screen;
  std::filesystem::remove(std::filesystem::path(m.stage_folder()) / "stage4.dat");
  m.tick_with({VK_Q});
  EXPECT_EQ(label(LABEL_MESSAGE), TEXT_NOT_LOADED);
  EXPECT_EQ(m.view_screen.pixels, before.pixels);
  EXPECT_EQ(m.timer_on, 1);
  EXPECT_EQ(game.ChX, 3);
  m.tick_with({VK_RIGHT});
  m.tick_with({VK_RIGHT});
  EXPECT_EQ(game.StarGot, 1);
}

TEST_F(StarsTest, ClearingTheLastStageShowsTheEndingAndStopsTheKeys) {
  auto rows = room();
  rows[5][2] = '6';
  write_stage(30, rows, 2, 6);
  m.game_menu_on = 0;
  start(30);
  EXPECT_EQ(m.tick_with({VK_RIGHT}), 1);
  EXPECT_EQ(game.Stage, GAME_COMPLETE);
  EXPECT_EQ(m.timer_on, 0);
  EXPECT_EQ(m.game_menu_on, 1);
  const uint32_t ending = m.picture({PictureKind::ENDING, 0}).at(0, 0);
  for (uint32_t pixel : m.view_screen.pixels) ASSERT_EQ(pixel, ending);
  const int frames = m.frames_shown;
  EXPECT_EQ(m.tick_with({VK_LEFT}), 0);
  EXPECT_EQ(m.tick_with({VK_Q}), 0);
  EXPECT_EQ(m.frames_shown, frames);
  EXPECT_EQ(game.ChX, 3);
}

}  // namespace
}  // namespace v2
