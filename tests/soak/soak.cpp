// A long random session of vextor3 on the headless host: random keys held for random times
// in the menu and in play, broken by the stages' own solutions so that play gets through every
// stage to the end; Escape now and then ends a run and the next one continues from the save.
// Prints what was reached and the resident memory early and late in the session.
//
//   vextor3_soak FRAMES [SEED]    (scripts/soak runs it in the sanitizer build)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/keys.h"
#include "stage_solver.h"

namespace {

long resident_kb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(f);
  return kb;
}

int key_of(char action) {
  switch (action) {
    case 'L': return platform::VK_LEFT;
    case 'R': return platform::VK_RIGHT;
    default: return action;  // C, X, Z and Q are their own virtual keys
  }
}

bool playing() {
  return shell.game_state == STATE_PLAY || shell.game_state == STATE_MOVING || shell.game_state == STATE_TURNING;
}

// The attempt as load_stage leaves it: the grid is the stored stage, nothing turned or used.
bool fresh_attempt(int start_x, int start_y) {
  const int n = world.stage_number;
  if (n < 1 || n > MAX_STAGES || world.orientation != 0 || world.piece_x != start_x || world.piece_y != start_y)
    return false;
  for (int k = 0; k < 3; ++k)
    if (world.turns_left[k] != world.stage_turns[n][k]) return false;
  return std::memcmp(world.stage_grid, world.stage_store[n], sizeof world.stage_grid) == 0;
}

struct Soak {
  std::mt19937_64 random;
  long goal = 0;
  std::vector<std::string> solutions;  // [stage - 1]

  // Figures of the whole session.
  long frames = 0, runs = 0, endings = 0, escapes = 0, clears = 0, misses = 0, give_ups = 0, screenshots = 0;
  std::set<int> reached;
  long memory_early_kb = 0, memory_late_kb = 0;
  std::string save;  // the save file carried from one run to the next

  // The run in progress.
  int stage = 0, start_x = 0, start_y = 0;
  bool solving = false;
  size_t next_action = 0;
  int random_presses = 0;  // presses left before giving up and solving
  int held = 0;
  int menu_passes = 0;
  long last_give_up = -100;
  uint32_t pass_started_ms = 0;
  bool escaped = false;

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }

  void press(GameHarness& h, int key, int frames_held) {
    h.host.set_key(key, true);
    held = frames_held;
  }

  void new_attempt_plan() {
    solving = chance(0.4);
    next_action = 0;
    random_presses = between(1, 40);
  }

  void frame(GameHarness& h) {
    if (++frames >= goal) {
      h.stop();
      return;
    }
    if (frames % 1024 == 0) {
      const long kb = resident_kb();
      if (frames <= goal / 10 && kb > memory_early_kb) memory_early_kb = kb;
      if (frames >= goal - goal / 10 && kb > memory_late_kb) memory_late_kb = kb;
    }
    // The pass before this one blocked through a flash of the view: a miss, a give-up or a clear.
    const bool blocked = h.host.now_ms() - pass_started_ms >= 2000;
    pass_started_ms = h.host.now_ms();
    menu_passes = shell.game_state == STATE_MENU ? menu_passes + 1 : 0;

    if (playing()) {
      if (world.stage_number != stage) {
        if (stage > 0 && world.stage_number == stage + 1) ++clears;
        stage = world.stage_number;
        reached.insert(stage);
        start_x = world.piece_x;
        start_y = world.piece_y;
        new_attempt_plan();
      } else if (blocked && fresh_attempt(start_x, start_y)) {
        h.host.release_all_keys();
        held = 0;
        if (frames - last_give_up < 4) {
          ++give_ups;
          next_action = 0;  // solving from the start, as planned when giving up
        } else {
          ++misses;
          new_attempt_plan();
        }
      }
    }

    if (held > 0) {
      if (--held == 0) h.host.release_all_keys();
      return;
    }
    if (chance(1.0 / 200000)) {
      escaped = true;
      press(h, platform::VK_ESCAPE, 2);
      return;
    }
    if (chance(1.0 / 100000)) {
      ++screenshots;
      press(h, platform::VK_F9, 1);
      return;
    }
    if (shell.game_state == STATE_MENU) {
      if (menu_passes < 2) return;
      // Mostly START or CONTINUE, now and then the switches.
      const int pick = between(0, 9);
      press(h, pick < 5 ? platform::VK_SPACE : pick < 8 ? platform::VK_DOWN : platform::VK_UP, between(1, 3));
      return;
    }
    if (!playing()) return;
    if (solving) {
      if (!GameHarness::at_rest()) return;
      const std::string& moves = solutions[stage - 1];
      if (next_action < moves.size()) {
        press(h, key_of(moves[next_action++]), 1);
      } else {
        solving = false;  // not cleared by its solution: play on at random
        random_presses = between(1, 40);
      }
      return;
    }
    if (random_presses-- <= 0) {
      // Give up and play the stage from its start.
      last_give_up = frames;
      solving = true;
      next_action = 0;
      press(h, 'Q', 1);
      return;
    }
    static const int keys[] = {platform::VK_LEFT, platform::VK_RIGHT, 'C', 'X', 'Z', platform::VK_UP, 0};
    const int key = keys[between(0, 6)];
    if (key) press(h, key, between(1, 30));
    else held = between(1, 30);
  }

  void run_once() {
    GameHarness h;
    h.host.keep_frames = 1;
    if (!save.empty()) h.write_file("data/save.dat", save);
    h.frame_ms = static_cast<uint32_t>(between(0, 3) * 20);  // 0: the loop's own pacing
    stage = 0;
    held = 0;
    menu_passes = 0;
    escaped = false;
    h.each_frame = [this](GameHarness& g, int) { frame(g); };
    // The closing picture after the last stage waits for Space.
    h.each_wait = [this](GameHarness& g) {
      if (world.stage_number > world.stage_count) g.host.set_key(platform::VK_SPACE, true);
    };
    h.run(static_cast<int>(goal - frames + 1), 5000);
    ++runs;
    if (world.stage_number > world.stage_count) {
      ++clears;
      ++endings;
    } else if (escaped) {
      ++escapes;
    }
    if (h.exists("data/save.dat")) save = h.read_file("data/save.dat");
    // After the end the next run starts again from the first stage.
    if (world.stage_number > world.stage_count) save.clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  Soak soak;
  soak.goal = argc > 1 ? std::atol(argv[1]) : 1000000;
  soak.random.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  if (!stages::read_stage_file(VX_SOAK_STAGE_FILE, stages::Format::game, set, errors) ||
      set.stages.size() != GAME_STAGES) {
    std::fprintf(stderr, "soak: cannot read %s\n", VX_SOAK_STAGE_FILE);
    return 2;
  }
  for (const stages::Stage& s : set.stages) soak.solutions.push_back(stages::solution_actions(s));

  while (soak.frames < soak.goal) soak.run_once();

  std::printf("frames %ld in %ld runs (%ld to the end, %ld left by Escape)\n", soak.frames, soak.runs, soak.endings,
              soak.escapes);
  std::printf("stages reached %zu of %d, clears %ld, misses %ld, give-ups %ld, screenshots %ld\n", soak.reached.size(),
              GAME_STAGES, soak.clears, soak.misses, soak.give_ups, soak.screenshots);
  std::printf("resident memory: %.1f MB at the start, %.1f MB at the end\n", soak.memory_early_kb / 1024.0,
              soak.memory_late_kb / 1024.0);
  // Flat: no more than a few megabytes or a tenth above the start.
  const long growth = soak.memory_late_kb - soak.memory_early_kb;
  if (growth > 4096 && growth > soak.memory_early_kb / 10) {
    std::printf("memory grew by %.1f MB\n", growth / 1024.0);
    return 1;
  }
  return 0;
}
