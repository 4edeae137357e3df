// Loading a stage: the file, the labels, the picture and the view; refused files and numbers.
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "tests/second/core/core_session.h"

namespace v2 {
namespace {

const std::vector<std::string> kRoom = {
    "1111111111",
    "1000000001",
    "1000000001",
    "1005062341",
    "1111111111",
    "1000000001",
    "1000000001",
    "1111111111",
};

using StageStartTest = CoreSession;

TEST_F(StageStartTest, LoadsTheGridLabelsAndCentredCharacter) {
  write_stage(1, kRoom, 2, 4);
  m.game_menu_on = 1;
  ASSERT_EQ(GameStart(), 1);
  EXPECT_EQ(game.Stage, 1);
  EXPECT_EQ(label(LABEL_STAGE), "STAGE 1");
  EXPECT_EQ(label(LABEL_MESSAGE), "残☆: 2");
  EXPECT_EQ(label(LABEL_FALL), "↓");
  EXPECT_EQ(m.timer_on, 1);
  EXPECT_EQ(m.game_menu_on, 0);
  EXPECT_EQ(game.Map[4][4], TILE_YELLOW_STAR);
  EXPECT_EQ(game.Map[9][4], TILE_SPIKES_BOTH);
  EXPECT_EQ(game.Map[0][4], TILE_EMPTY);  // column 0 is never loaded
  EXPECT_EQ(game.StarAll, 2);
  EXPECT_EQ(game.ChX, 2);
  EXPECT_EQ(game.ChY, 4);
  EXPECT_EQ(game.FallDir, 1);
  EXPECT_EQ(game.ViewX, 48);
  EXPECT_EQ(game.ViewY, 112);
  EXPECT_EQ(m.frames_shown, 1);

  // The background covers cells -2..13 x -2..11 (0..511 x 0..447) and nothing beyond.
  const Image& stage = m.picture({PictureKind::STAGE, 0});
  const uint32_t floor = m.picture({PictureKind::MAP_PIC, 0}).at(0, 0);
  EXPECT_EQ(stage.at(0, 0), floor);
  EXPECT_EQ(stage.at(511, 447), floor);
  EXPECT_EQ(stage.at(512, 0), COLOUR_BLACK);
  EXPECT_EQ(stage.at(0, 448), COLOUR_BLACK);
  // The character's cell sits at (80, 80) of the view and is drawn into the stage picture.
  const Image& ch = m.picture({PictureKind::CH, 0});
  EXPECT_EQ(m.view_screen.at(80 + 15, 80 + 10), ch.at(15, 10));
  EXPECT_EQ(stage.at(32 * 2 + 64 + 15, 32 * 4 + 64 + 10), ch.at(15, 10));
  // BackMap holds the cell without the character.
  EXPECT_EQ(m.picture({PictureKind::BACK_MAP, 0}).at(15, 10), floor);
}

TEST_F(StageStartTest, StageNumbersNameFilesWithoutTheirSign) {
  write_stage(3, kRoom, 2, 4);
  write_stage(12, kRoom, 3, 4);
  struct Case { int number; const char* shown; int start_x; };
  for (const Case& c : {Case{12, "STAGE 12", 3}, Case{-3, "STAGE-3", 2}, Case{3, "STAGE 3", 2}}) {
    ASSERT_EQ(StageSelect(c.number), 1) << c.number;
    EXPECT_EQ(game.Stage, c.number);
    EXPECT_EQ(label(LABEL_STAGE), c.shown);
    EXPECT_EQ(game.ChX, c.start_x);
  }
}

// Every file that cannot be used is refused before anything changes: Stage, the grid, the
// picture and the labels stay as they were, Label2 says so and one line names the file.
TEST_F(StageStartTest, RefusedFilesLeaveThePlayAsItWas) {
  write_stage(1, kRoom, 2, 4);
  ASSERT_EQ(GameStart(), 1);
  ASSERT_EQ(m.tick_with({VK_Q}), 1);  // some play: the first action is spent
  const GameState before = game;
  const Image stage_before = m.picture({PictureKind::STAGE, 0});
  const int frames_before = m.frames_shown;

  std::string short_text = stage_text(kRoom, 2, 4);
  short_text.resize(short_text.rfind(','));  // ChY missing
  std::string bad_code = stage_text(kRoom, 2, 4);
  bad_code[bad_code.find('5')] = '9';
  struct Case { int number; const char* text; std::string file; };
  const Case cases[] = {
      {5, nullptr, ""},                                       // missing
      {6, "short", short_text},
      {7, "code", bad_code},
      {8, "16 bits", "70000," + stage_text(kRoom, 2, 4)},
      {9, "not a number", "1,x," + stage_text(kRoom, 2, 4)},
      {10, "start right of the grid", stage_text(kRoom, 11, 4)},
      {11, "start below the grid", stage_text(kRoom, 2, 9)},
      {12, "start left of the grid", stage_text(kRoom, -1, 4)},
      {13, "empty", ""},
      {14, nullptr, ""},                                      // a pipe, made below
      {31, nullptr, ""},                                      // after the last stage
      {0, nullptr, ""},                                       // a cancelled selection
      {70000, nullptr, ""},                                   // not a 16-bit number
      {INT_MIN, nullptr, ""},
  };
  // A pipe in a stage file's place would never give its numbers: opening it must not wait.
  ASSERT_EQ(::mkfifo((m.folder + "/stage14.dat").c_str(), 0600), 0);
  for (const Case& c : cases) {
    if (c.text) write_file("stage" + std::to_string(c.number) + ".dat", c.file);
    m.reports.clear();
    m.labels[LABEL_MESSAGE].text = "";
    EXPECT_EQ(StageSelect(c.number), 0) << c.number;
    EXPECT_EQ(game.Stage, 1) << c.number;
    EXPECT_EQ(0, std::memcmp(&game.Map, &before.Map, sizeof game.Map)) << c.number;
    EXPECT_EQ(game.ChX, before.ChX);
    EXPECT_EQ(game.ActCount, before.ActCount) << c.number;
    EXPECT_EQ(label(LABEL_MESSAGE), TEXT_NOT_LOADED) << c.number;
    EXPECT_EQ(label(LABEL_STAGE), "STAGE 1") << c.number;
    ASSERT_EQ(m.reports.size(), 1u) << c.number;
    if (c.number != 70000 && c.number != INT_MIN) {
      EXPECT_NE(m.reports[0].find("stage" + std::to_string(std::abs(c.number)) + ".dat"),
                std::string::npos) << m.reports[0];
    }
  }
  EXPECT_EQ(m.frames_shown, frames_before);
  EXPECT_TRUE(m.picture({PictureKind::STAGE, 0}).pixels == stage_before.pixels);
  // The play goes on: the next action counts (it is not the first after a restart).
  m.tick_with({VK_RIGHT});
  EXPECT_EQ(game.ChX, 3);
}

TEST_F(StageStartTest, NoStageOneKeepsTheMenuAndTheTimer) {
  EXPECT_EQ(GameStart(), 0);
  EXPECT_EQ(m.game_menu_on, 1);
  EXPECT_EQ(m.timer_on, 0);
  EXPECT_EQ(game.Stage, 0);
  EXPECT_EQ(label(LABEL_MESSAGE), TEXT_NOT_LOADED);
  EXPECT_EQ(m.tick_with({VK_RIGHT}), 0);
}

}  // namespace
}  // namespace v2
