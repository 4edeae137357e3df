// Plays every shipped stage through the real game with the solver's actions, and checks
// after each action that the game rests where the solver's model says it does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/shell/shell.h"
#include "editor/editor.h"
#include "engine/world/world.h"
#include "game_harness.h"
#include "platform/keys.h"
#include "stage_solver.h"
#include "stage_test_util.h"

namespace {

using stages::PlayState;
using stages::Rules;
using stages::Outcome;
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

// The first difference between the game's resting moment and the model's, or "": the piece,
// the down direction, the allowances left and every cell of the grid, border included.
std::string compare(const Rules& rules, const PlayState& st) {
  std::string d;
  if (world.piece_x - INNER_FIRST != st.x || world.piece_y - INNER_FIRST != st.y)
    d += " piece at " + std::to_string(world.piece_x - INNER_FIRST) + "," + std::to_string(world.piece_y - INNER_FIRST) +
         " (model " + std::to_string(st.x) + "," + std::to_string(st.y) + ")";
  if (world.orientation != st.orientation) d += " orientation " + std::to_string(world.orientation);
  for (int k = 0; k < 3; ++k)
    if (world.turns_left[k] != st.turns[k]) d += " turns_left[" + std::to_string(k) + "]";
  for (int y = -INNER_FIRST; y < GRID_SIZE - INNER_FIRST && d.empty(); ++y)
    for (int x = -INNER_FIRST; x < GRID_SIZE - INNER_FIRST && d.empty(); ++x) {
      const int game = world.stage_grid[INNER_FIRST + x][INNER_FIRST + y], model = rules.code_at(st, x, y);
      // Without directional hazards a switch changes nothing; the model counts it as floor.
      if (game != model && !(game == stages::kSwitch && model == stages::kEmpty && !rules.has_directional()))
        d += " cell " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(game) + " (model " +
             std::to_string(model) + ")";
    }
  return d;
}

// The keys between a run's actions: each pressed key is let go after one pass, START is
// chosen once the menu has stood for two passes, and a pass is ready for the next action
// only when neither is under way and the piece rests.
struct KeyPacer {
  int menu_passes = 0, held = 0;

  bool ready(GameHarness& g) {
    menu_passes = shell.game_state == STATE_MENU ? menu_passes + 1 : 0;
    if (held > 0) {
      if (--held == 0) g.host.release_all_keys();
      return false;
    }
    if (menu_passes >= 2) {
      press(g, platform::VK_SPACE);
      return false;
    }
    return GameHarness::at_rest();
  }
  // Holds `key` for the coming pass.
  void press(GameHarness& g, int key) {
    g.host.set_key(key, true);
    held = 1;
  }
};

// Starts the game, chooses START and plays stages 1..count with the solutions.
struct Playthrough {
  std::vector<Stage> stages;
  int count = 0;
  std::vector<std::string> faults;
  int cleared = 0;

  void run(GameHarness& h, bool expect_end) {
    std::vector<std::string> moves;
    for (const Stage& s : stages) moves.push_back(stages::solution_actions(s));
    KeyPacer keys;
    int current = 0;
    size_t next = 0;
    Rules* rules = nullptr;
    std::vector<Rules> all;
    for (const Stage& s : stages) all.emplace_back(s);
    PlayState model;
    h.frame_ms = 50;
    h.each_frame = [&](GameHarness& g, int) {
      if (!keys.ready(g)) return;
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
      keys.press(g, key_of(moves[current - 1][next++]));
    };
    // The closing picture after the last stage waits for Space.
    h.each_wait = [&](GameHarness& g) {
      if (world.stage_number > world.stage_count) {
        cleared = world.stage_count;
        g.host.set_key(platform::VK_SPACE, true);
      }
    };
    h.run(200000);
    if (expect_end) {
      EXPECT_FALSE(h.hit_limit);
    }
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

TEST(StageReplay, EveryUserStageClearsWithItsSolutionInStagePlay) {
  // The editor's STAGE PLAY reads the file with walls round the editable area, as the solver does.
  Playthrough p;
  p.stages = read_set(VX_GEN_DIR "/usermap.dat");
  ASSERT_EQ(p.stages.size(), size_t(stages::kUserStages));
  ASSERT_EQ(p.stages[0].outside, stages::kWall);
  p.count = stages::kUserStages;
  GameHarness h(install_editor);
  h.write_file("usermap.dat", stages::write_user_dat(p.stages, 0));
  p.run(h, true);
  EXPECT_TRUE(p.faults.empty()) << p.faults[0];
  EXPECT_EQ(p.cleared, stages::kUserStages);
}

// Seeded random play through the game beside the model. Each round starts from the stage's
// start, plays a random part of its least solution and then random keys (refused ones
// included), and ends with Q; the last round plays the whole solution and clears the stage. After every key the game must rest where the model rests, lose
// the attempt when the model loses, and clear the stage when the model clears it.
struct RandomPlay {
  std::vector<Stage> stages;  // the game's file, stage n at n - 1
  int first = 1, last = 1;    // the stages compared
  int rounds = 3, random_keys = 12;
  uint32_t seed = 1;
  std::vector<std::string> faults;
  int outcomes[4] = {};       // keys by outcome (rest, miss, clear, refused)
  int rests_outside = 0;      // resting moments with the piece beyond the 20 x 20 area

  void run(GameHarness& h) {
    std::mt19937 rng(seed);
    std::vector<Rules> all;
    std::vector<std::string> least;
    for (const Stage& s : stages) {
      all.emplace_back(s);
      least.push_back(stages::solution_actions(s));
    }
    KeyPacer keys;
    int current = 0, round = 0;
    uint32_t pressed_ms = 0;
    int pressed_frame = 0;
    bool acting = false;
    char key = 0;
    Outcome expected = Outcome::rest;
    std::string plan;
    size_t next = 0;
    PlayState model;
    auto fault = [&](GameHarness& g, const std::string& what) {
      faults.push_back("stage " + std::to_string(current) + ", round " + std::to_string(round) + ", key " +
                       std::to_string(next) + " of " + plan + ": " + what);
      g.stop();
    };
    auto new_round = [&]() {
      const std::string& path = least[current - 1];
      plan = path.substr(0, path.empty() ? 0 : rng() % path.size());
      for (int i = 0; i < random_keys; ++i) plan += "LRCXZ"[rng() % 5];
      if (round == rounds - 1) plan = path;
      next = 0;
    };
    auto enter_stage = [&](int n) {
      current = n;
      round = 0;
      model = all[n - 1].start();
      new_round();
    };
    static const char* const kOutcome[4] = {"rest", "miss", "clear", "refused"};
    h.frame_ms = 50;
    h.each_frame = [&](GameHarness& g, int) {
      if (!keys.ready(g)) return;
      if (world.stage_number != current) {
        if (acting && expected != Outcome::clear)
          return fault(g, std::string("the game cleared the stage, the model says ") + kOutcome[int(expected)]);
        if (acting) ++outcomes[int(Outcome::clear)];
        if (world.stage_number > last) return g.stop();
        if (world.stage_number < first) {  // START begins at stage 1
          world.stage_number = first;
          load_stage(first);
        }
        enter_stage(world.stage_number);
      } else if (acting) {
        // The miss sequence waits 2.4 s in all, then the stage starts again.
        const uint32_t waited = g.host.now_ms() - pressed_ms - uint32_t(g.frames - pressed_frame) * g.frame_ms;
        const bool lost = waited > 1000;
        if (lost != (expected == Outcome::miss))
          return fault(g, std::string(lost ? "the game lost the attempt" : "the game rests") + ", the model says " +
                              kOutcome[int(expected)]);
        if (key != 'Q') ++outcomes[int(expected)];
        if (lost) model = all[current - 1].start();
      }
      acting = false;
      const std::string d = compare(all[current - 1], model);
      if (!d.empty()) return fault(g, "after " + std::string(1, key) + ":" + d);
      if (model.x < 0 || model.y < 0 || model.x >= stages::kSide || model.y >= stages::kSide) ++rests_outside;
      if (next == plan.size()) {
        if (++round == rounds) {
          if (current == last) return g.stop();
          world.stage_number = current + 1;
          load_stage(current + 1);
          enter_stage(current + 1);
        } else {
          new_round();
          key = 'Q';  // give up: the stage starts again
          expected = Outcome::miss;
          acting = true;
          pressed_ms = g.host.now_ms();
          pressed_frame = g.frames;
          keys.press(g, 'Q');
          return;
        }
      }
      key = plan[next++];
      PlayState after = model;
      expected = all[current - 1].apply(after, key);
      if (expected == Outcome::rest || expected == Outcome::refused) model = after;
      acting = true;
      pressed_ms = g.host.now_ms();
      pressed_frame = g.frames;
      keys.press(g, key_of(key));
    };
    h.each_wait = [&](GameHarness& g) {
      if (world.stage_number > world.stage_count) g.host.set_key(platform::VK_SPACE, true);  // the closing picture
    };
    h.run(400000);
    if (acting && expected == Outcome::clear && world.stage_number > world.stage_count) ++outcomes[int(Outcome::clear)];
  }
};

struct RandomGroup {
  const char* name;
  int first, last;
  bool user;  // the user stages, in the editor's STAGE PLAY
};

void PrintTo(const RandomGroup& g, std::ostream* out) { *out << g.name; }

class RandomPlayAgrees : public ::testing::TestWithParam<RandomGroup> {};

TEST_P(RandomPlayAgrees, OnEveryShippedStage) {
  const RandomGroup g = GetParam();
  RandomPlay p;
  p.stages = read_set(g.user ? VX_GEN_DIR "/usermap.dat" : VX_GEN_DIR "/data/stage.dat");
  ASSERT_EQ(p.stages.size(), size_t(g.user ? stages::kUserStages : stages::kGameStages));
  GameHarness h(g.user ? install_editor : install_game);
  if (g.user) h.write_file("usermap.dat", stages::write_user_dat(p.stages, 0));
  p.first = g.first;
  p.last = g.last;
  p.seed = uint32_t(g.first * 7919 + g.user);
  p.run(h);
  ASSERT_TRUE(p.faults.empty()) << p.faults[0];
  EXPECT_FALSE(h.hit_limit);
  // Every kind of outcome was met along the way (misses where there are hazards).
  bool hazards = false;
  for (int n = g.first; n <= g.last; ++n)
    for (const auto& row : p.stages[n - 1].cell)
      for (int code : row) hazards |= code >= stages::kHazard && code <= stages::kDir8;
  EXPECT_GT(p.outcomes[int(Outcome::rest)], 0);
  EXPECT_GT(p.outcomes[int(Outcome::refused)], 0);
  EXPECT_EQ(p.outcomes[int(Outcome::clear)], g.last - g.first + 1);
  if (hazards) {
    EXPECT_GT(p.outcomes[int(Outcome::miss)], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, RandomPlayAgrees,
                         ::testing::Values(RandomGroup{"game1to10", 1, 10, false}, RandomGroup{"game11to20", 11, 20, false},
                                           RandomGroup{"game21to30", 21, 30, false}, RandomGroup{"game31to40", 31, 40, false},
                                           RandomGroup{"game41to50", 41, 50, false}, RandomGroup{"user", 1, 10, true}),
                         [](const ::testing::TestParamInfo<RandomGroup>& i) { return std::string(i.param.name); });

TEST(RandomPlayAgrees, BeyondTheAreaThePieceFallsOnToTheGridsEdgeUnlessWallsSurroundIt) {
  // A room open at the bottom and at the left: in the game the piece leaves it, falls through
  // the empty border to the edge of the grid, walks there and turns its way back in; in STAGE
  // PLAY the walls round the editable area hold it in.
  Stage open = make_stage({"......", "..@...", ".####.", "*....*", "......"}, 10, 10, 10);
  for (int y = 6; y < stages::kSide; ++y) open.cell[y][3] = stages::kEmpty;
  open.cell[4][0] = stages::kEmpty;
  for (const bool user : {false, true}) {
    RandomPlay p;
    open.outside = user ? stages::kWall : stages::kEmpty;
    p.stages = std::vector<Stage>(user ? stages::kUserStages : stages::kGameStages, open);
    p.rounds = 12;
    p.random_keys = 16;
    GameHarness h(user ? install_editor : install_game);
    if (user) h.write_file("usermap.dat", stages::write_user_dat(p.stages, 0));
    else h.write_file("data/stage.dat", stages::write_game_dat(p.stages));
    p.run(h);
    ASSERT_TRUE(p.faults.empty()) << (user ? "STAGE PLAY: " : "game: ") << p.faults[0];
    EXPECT_EQ(p.rests_outside > 0, !user);
  }
}

}  // namespace
