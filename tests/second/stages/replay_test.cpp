// Every shipped stage's least solution played through the real core on the headless
// machine, from the game's start to its ending; after each key the core must rest where
// the solver's model rests.
#include <gtest/gtest.h>

#include "second/core/game.h"
#include "second/core/headless_machine.h"
#include "second_limits.h"
#include "second_rules.h"

namespace {

int virtual_key(char key) { return key == 'R' ? v2::VK_RIGHT : key == 'L' ? v2::VK_LEFT : v2::VK_SHIFT; }

TEST(SecondStageReplay, EveryStageClearsWithItsSolutionAndTheEndingStays) {
  v2::HeadlessMachine m(V2_DIST_DIR);
  v2::reset_game();
  v2::set_machine(&m);
  ASSERT_EQ(v2::GameStart(), 1) << (m.reports.empty() ? "" : m.reports.back());
  for (int n = 1; n <= second::SHIPPED_STAGES; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    ASSERT_EQ(v2::game.Stage, n);
    ASSERT_EQ(m.labels[v2::LABEL_STAGE].text, "STAGE " + std::to_string(n));
    v2::StageFile file;
    v2::StageFileRefusal refusal;
    ASSERT_EQ(v2::read_stage_file(v2::stage_file_path(V2_DIST_DIR, n), file, refusal), 1);
    second::Model model(file);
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
  v2::set_machine(nullptr);
}

}  // namespace
