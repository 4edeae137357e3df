// Plays every shipped stage through the real game with the solver's actions, and checks
// after each action that the game rests where the solver's model says it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game_harness.h"
#include "platform/keys.h"
#include "stage_solver.h"

namespace {

using stages::PlayState;
using stages::Rules;
using stages::Stage;

std::vector<Stage> read_set(const char* path) {
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  EXPECT_TRUE(stages::read_stage_file(path, stages::Format::automatic, set, errors)) << path;
  return set.stages;
}

int key_of(char action) {
  switch (action) {
    case 'L': return platform::VK_LEFT;
    case 'R': return platform::VK_RIGHT;
    default: return action;  // C, X and Z are their own virtual keys
  }
}

// The first difference between the game's resting moment and the model's, or "".
std::string compare(const Rules& rules, const PlayState& st) {
  auto at = [](int x, int y) { return world.stage_grid[INNER_FIRST + x][INNER_FIRST + y]; };
  std::string d;
  if (world.piece_x - INNER_FIRST != st.x || world.piece_y - INNER_FIRST != st.y)
    d += " piece at " + std::to_string(world.piece_x - INNER_FIRST) + "," + std::to_string(world.piece_y - INNER_FIRST) +
         " (model " + std::to_string(st.x) + "," + std::to_string(st.y) + ")";
  if (world.orientation != st.orientation) d += " orientation " + std::to_string(world.orientation);
  for (int k = 0; k < 3; ++k)
    if (world.turns_left[k] != st.turns[k]) d += " turns_left[" + std::to_string(k) + "]";
  for (int y = 0; y < stages::kSide && d.empty(); ++y)
    for (int x = 0; x < stages::kSide && d.empty(); ++x)
      if (at(x, y) != rules.code_at(st, x, y))
        d += " cell " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(at(x, y)) +
             " (model " + std::to_string(rules.code_at(st, x, y)) + ")";
  return d;
}

// Starts the game, chooses START and plays stages 1..count with the solutions.
struct Playthrough {
  std::vector<Stage> stages;
  int count = 0;
  std::vector<std::string> faults;
  int cleared = 0;

  void run(GameHarness& h, bool expect_end) {
    std::vector<std::string> moves;
    for (const Stage& s : stages) moves.push_back(stages::solution_actions(s));
    int menu_passes = 0, held = 0, current = 0;
    size_t next = 0;
    Rules* rules = nullptr;
    std::vector<Rules> all;
    for (const Stage& s : stages) all.emplace_back(s);
    PlayState model;
    h.frame_ms = 50;
    h.each_frame = [&](GameHarness& g, int) {
      menu_passes = shell.game_state == STATE_MENU ? menu_passes + 1 : 0;
      if (held > 0) {
        if (--held == 0) g.host.release_all_keys();
        return;
      }
      if (menu_passes >= 2) {
        g.host.set_key(platform::VK_SPACE, true);
        held = 1;
        return;
      }
      if (!GameHarness::at_rest()) return;
      if (world.stage_number != current) {
        if (current > 0 && next < moves[current - 1].size())
          faults.push_back("stage " + std::to_string(current) + " ended after " + std::to_string(next) + " actions");
        cleared = current;
        current = world.stage_number;
        if (current > count) {
          g.stop();
          return;
        }
        next = 0;
        rules = &all[current - 1];
        model = rules->start();
      } else {
        rules->apply(model, moves[current - 1][next - 1]);
      }
      std::string d = compare(*rules, model);
      if (!d.empty()) {
        faults.push_back("stage " + std::to_string(current) + " after " + std::to_string(next) + " actions:" + d);
        g.stop();
        return;
      }
      if (next == moves[current - 1].size()) {
        faults.push_back("stage " + std::to_string(current) + " not cleared by " + moves[current - 1]);
        g.stop();
        return;
      }
      g.host.set_key(key_of(moves[current - 1][next++]), true);
      held = 1;
    };
    // The closing picture after the last stage waits for Space.
    h.each_wait = [&](GameHarness& g) {
      if (world.stage_number > world.stage_count) {
        cleared = world.stage_count;
        g.host.set_key(platform::VK_SPACE, true);
      }
    };
    h.run(200000);
    if (expect_end) EXPECT_FALSE(h.hit_limit);
  }
};

TEST(StageReplay, EveryGameStageClearsWithItsSolution) {
  Playthrough p;
  p.stages = read_set(VX_GEN_DIR "/data/stage.dat");
  ASSERT_EQ(p.stages.size(), size_t(stages::kGameStages));
  p.count = stages::kGameStages;
  GameHarness h;
  p.run(h, true);
  EXPECT_TRUE(p.faults.empty()) << p.faults[0];
  EXPECT_EQ(p.cleared, stages::kGameStages);
}

TEST(StageReplay, EveryUserStageClearsWithItsSolution) {
  // The editor plays the same rules; its stages are played here as the game's first ten.
  std::vector<Stage> user = read_set(VX_GEN_DIR "/usermap.dat");
  std::vector<Stage> game = read_set(VX_GEN_DIR "/data/stage.dat");
  ASSERT_EQ(user.size(), size_t(stages::kUserStages));
  ASSERT_EQ(game.size(), size_t(stages::kGameStages));
  for (int i = 0; i < stages::kUserStages; ++i) game[i] = user[i];
  Playthrough p;
  p.stages = game;
  p.count = stages::kUserStages;
  GameHarness h;
  h.write_file("data/stage.dat", stages::write_game_dat(game));
  p.run(h, false);
  EXPECT_TRUE(p.faults.empty()) << p.faults[0];
  EXPECT_EQ(p.cleared, stages::kUserStages);
}

}  // namespace
