// Every shipped stage's least solution played through the real core on the headless
// machine, from the game's start to its ending; after each key the core must rest where
// the solver's model rests. And seeded random keys on both, deaths and restarts included,
// with the whole grid compared after every key.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "second/core/game.h"
#include "second/core/headless_machine.h"
#include "second_limits.h"
#include "second_rules.h"
#include "second_source.h"

namespace {

int sounds_named(const v2::HeadlessMachine& m, const char* name) {
  int n = 0;
  for (const v2::SoundRecord& s : m.sounds) n += s.file_name == name;
  return n;
}

int virtual_key(char key) { return key == 'R' ? v2::VK_RIGHT : key == 'L' ? v2::VK_LEFT : v2::VK_SHIFT; }

// Blocks of five stages, so the replays run side by side. The first block starts the game
// from its menu; the others select their first stage, as the menu's stage selection does.
struct Block {
  int first, last;
};
class SecondStageReplay : public ::testing::TestWithParam<Block> {};
std::string block_name(const ::testing::TestParamInfo<Block>& info) {
  return "stages" + std::to_string(info.param.first) + "to" + std::to_string(info.param.last);
}

v2::StageFile shipped_file(int n) {
  v2::StageFile file;
  v2::StageFileRefusal refusal;
  EXPECT_EQ(v2::read_stage_file(v2::stage_file_path(V2_DIST_DIR, n), file, refusal), 1)
      << n << ": " << v2::stage_file_refusal_text(refusal);
  return file;
}

TEST_P(SecondStageReplay, EachStageClearsWithItsSolutionAndTheNextLoads) {
  const Block block = GetParam();
  v2::HeadlessMachine m(V2_DIST_DIR);
  v2::reset_game();
  v2::set_machine(&m);
  if (block.first == 1)
    ASSERT_EQ(v2::GameStart(), 1) << (m.reports.empty() ? "" : m.reports.back());
  else
    ASSERT_EQ(v2::StageSelect(block.first), 1) << (m.reports.empty() ? "" : m.reports.back());
  for (int n = block.first; n <= block.last; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    ASSERT_EQ(v2::game.Stage, n);
    ASSERT_EQ(m.labels[v2::LABEL_STAGE].text, "STAGE " + std::to_string(n));
    second::Model model(shipped_file(n));
    second::Solution sol = second::solve(model);
    ASSERT_TRUE(sol.solvable);
    second::Rest rest = model.start();
    for (size_t i = 0; i < sol.keys.size(); ++i) {
      SCOPED_TRACE(std::string("key ") + std::to_string(i + 1) + " of " + sol.keys);
      second::Outcome expected = model.apply(rest, sol.keys[i]);
      ASSERT_EQ(m.tick_with({virtual_key(sol.keys[i])}), 1) << "the tick is off";
      if (expected == second::Outcome::clear) break;
      ASSERT_EQ(v2::game.Stage, n) << "cleared before the solver's last key";
      ASSERT_EQ(v2::game.ChX, rest.x);
      ASSERT_EQ(v2::game.ChY, rest.y);
      ASSERT_EQ(v2::game.FallDir, rest.fall);
      ASSERT_EQ(v2::game.StarGot, __builtin_popcountll(rest.taken));
    }
    ASSERT_EQ(v2::game.Stage, n + 1) << "not cleared by " << sol.keys;
  }
  if (block.last == second::SHIPPED_STAGES) {
    // The ending: its picture in the view, the tick off, the menu back, and keys do nothing.
    const v2::Image& ending = m.picture({v2::PictureKind::ENDING, 0});
    EXPECT_EQ(m.view_persistent.pixels, ending.pixels);
    EXPECT_EQ(m.timer_on, 0);
    EXPECT_EQ(m.game_menu_on, 1);
    const v2::GameState before = v2::game;
    for (int key : {v2::VK_RIGHT, v2::VK_LEFT, v2::VK_SHIFT, v2::VK_UP, v2::VK_Q})
      EXPECT_EQ(m.tick_with({key}), 0) << key;
    EXPECT_EQ(v2::game.Stage, v2::GAME_COMPLETE);
    EXPECT_EQ(v2::game.ChX, before.ChX);
    EXPECT_EQ(v2::game.ChY, before.ChY);
    EXPECT_EQ(m.view_persistent.pixels, ending.pixels);
  } else {
    EXPECT_EQ(m.labels[v2::LABEL_STAGE].text, "STAGE " + std::to_string(block.last + 1));
  }
  v2::set_machine(nullptr);
}

// Plays `keys` seeded random keys on stage `stage` (as selected) through the core and the
// model side by side.
void play_random(v2::HeadlessMachine& m, const v2::StageFile& file, int stage, uint32_t seed, int keys) {
  second::Model model(file);
  ASSERT_EQ(v2::StageSelect(stage), 1) << (m.reports.empty() ? "" : m.reports.back());
  second::Rest rest = model.start();
  std::mt19937 rng(seed);
  std::string pressed;
  for (int k = 0; k < keys; ++k) {
    char key = second::KEYS[rng() % 3];
    pressed += key;
    SCOPED_TRACE("keys " + pressed);
    second::Outcome expected = model.apply(rest, key);
    ASSERT_EQ(m.tick_with({virtual_key(key)}), 1) << "the tick is off";
    if (expected == second::Outcome::clear) {
      ASSERT_EQ(v2::game.Stage, stage + 1) << "the model cleared, the core did not";
      return;
    }
    ASSERT_EQ(v2::game.Stage, stage) << "the core cleared, the model did not";
    ASSERT_EQ(v2::game.ChX, rest.x);
    ASSERT_EQ(v2::game.ChY, rest.y);
    ASSERT_EQ(v2::game.FallDir, rest.fall);
    ASSERT_EQ(v2::game.StarGot, __builtin_popcountll(rest.taken));
    ASSERT_EQ(v2::game.ActCount == 0, rest.wasted) << "the next key is ignored in one of them only";
    for (int y = 0; y < second::ROWS; ++y)
      for (int x = 0; x < second::COLUMNS; ++x)
        ASSERT_EQ(v2::game.Map[x][y], model.code(rest, x, y)) << "cell (" << x << ", " << y << ")";
  }
}

TEST_P(SecondStageReplay, RandomPlayAgreesWithTheModel) {
  const Block block = GetParam();
  v2::HeadlessMachine m(V2_DIST_DIR);
  v2::reset_game();
  v2::set_machine(&m);
  for (int n = block.first; n <= block.last; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    play_random(m, shipped_file(n), n, 1000 + n, 60);
  }
  EXPECT_GT(sounds_named(m, "toge.wav"), 0) << "no death was compared";
  v2::set_machine(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SecondStageReplay,
                         ::testing::Values(Block{1, 5}, Block{6, 10}, Block{11, 15}, Block{16, 20},
                                           Block{21, 25}, Block{26, second::SHIPPED_STAGES}),
                         block_name);

// Starts in the air, which the shipped stages avoid: the restart after a death falls at
// once (in the first one through a star), and a death can come before the first key counts.
const char* const AIR_STARTS[] = {
    "##########\n#........#\n#@.......#\n#.x......#\n#*.......#\n#...Y....#\n#.^...*..#\n##########\n",
    "##########\n#.v..*...#\n#...^....#\n#@.Y.....#\n#.....v..#\n#........#\n#.^.v.*..#\n##########\n",
};
class SecondStageRandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(SecondStageRandomPlay, AgreesWithTheModelOnAStartInTheAir) {
  std::vector<second::SourceStage> stages;
  std::vector<std::string> errors;
  ASSERT_TRUE(second::read_source(std::string("stage t\nidea i\nkind k\n") + AIR_STARTS[GetParam()], "fixture",
                                  stages, errors));
  const v2::StageFile& file = stages[0].file;
  ASSERT_FALSE(second::Model(file).start_stands());
  auto folder = std::filesystem::temp_directory_path() /
                ("v2-air-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
  std::filesystem::create_directories(folder);
  for (int n = 1; n <= 2; ++n) ASSERT_EQ(v2::write_stage_file(v2::stage_file_path(folder.string(), n), file, nullptr), 1);
  v2::HeadlessMachine m(folder.string());
  v2::reset_game();
  v2::set_machine(&m);
  for (uint32_t seed = 1; seed <= 5; ++seed) play_random(m, file, 1, seed, 20);
  EXPECT_GT(sounds_named(m, "toge.wav"), 0) << "no restart was compared";
  v2::set_machine(nullptr);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SecondStageRandomPlay, ::testing::Values(0, 1));

}  // namespace
