// A long random session of vextor3 on the headless host: random keys held for random times
// in the menu and in play, broken by the stages' own solutions so that play gets through every
// stage to the end; Escape now and then ends a run and the next one continues from the save.
// Prints what was reached and the resident memory at the start of each stage, compared after
// the warm-up with the end of the session.
//
//   vextor3_soak FRAMES [SEED]    (scripts/soak runs it in the sanitizer build)
#include <malloc.h>

#include <algorithm>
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

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the program holds on the heap now: what a leak adds to, without what the allocator
// keeps for later (the sanitizer's quarantine of freed blocks alone is up to 256 MB).
long live_heap_kb() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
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

// Memory each time a stage starts: the same point of the program every time.
struct MemorySample {
  long frame;
  long resident_kb;  // what the system gives the process
  long live_kb;      // what the program holds on the heap
};

// The largest growth of the heap allowed between the end of the warm-up and the end of the
// session, per million frames (about 2 h 45 min of play at 100 passes a second), and the least
// allowed whatever the length (what one stage start holds more than another).
constexpr long GROWTH_KB_PER_MILLION_FRAMES = 4096;
constexpr long GROWTH_KB_FLOOR = 1024;

// The median of `field` over the samples taken from frame `from` up to `to`; 0 without any.
long median_kb(const std::vector<MemorySample>& samples, long MemorySample::*field, long from, long to, size_t* count) {
  std::vector<long> kb;
  for (const MemorySample& s : samples)
    if (s.frame >= from && s.frame < to) kb.push_back(s.*field);
  *count = kb.size();
  if (kb.empty()) return 0;
  std::nth_element(kb.begin(), kb.begin() + kb.size() / 2, kb.end());
  return kb[kb.size() / 2];
}

struct Soak {
  std::mt19937_64 random;
  long goal = 0;
  std::vector<std::string> solutions;  // [stage - 1]

  // Figures of the whole session.
  long frames = 0, runs = 0, endings = 0, escapes = 0, clears = 0, misses = 0, give_ups = 0, screenshots = 0;
  std::set<int> reached;
  std::vector<MemorySample> memory;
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
    // The pass before this one blocked through a flash of the view: a miss, a give-up or a clear.
    const bool blocked = h.host.now_ms() - pass_started_ms >= 2000;
    pass_started_ms = h.host.now_ms();
    menu_passes = shell.game_state == STATE_MENU ? menu_passes + 1 : 0;

    if (playing()) {
      if (world.stage_number != stage) {
        if (stage > 0 && world.stage_number == stage + 1) ++clears;
        stage = world.stage_number;
        reached.insert(stage);
        memory.push_back({frames, resident_kb(), live_heap_kb()});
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
  // The first fifth warms up (the allocators' pools and the sanitizer's quarantine fill); then
  // the stage starts of the next tenth are compared with those of the last tenth. Resident
  // memory is shown; the heap decides, as the sanitizer's quarantine moves resident memory by
  // tens of megabytes either way.
  const long goal = soak.goal, early_from = goal / 5, early_to = goal * 3 / 10, late_from = goal - goal / 10;
  size_t early_count = 0, late_count = 0;
  const long early = median_kb(soak.memory, &MemorySample::live_kb, early_from, early_to, &early_count);
  const long late = median_kb(soak.memory, &MemorySample::live_kb, late_from, goal + 1, &late_count);
  const long early_resident = median_kb(soak.memory, &MemorySample::resident_kb, early_from, early_to, &early_count);
  const long late_resident = median_kb(soak.memory, &MemorySample::resident_kb, late_from, goal + 1, &late_count);
  if (early_count < 3 || late_count < 3) {
    std::printf("memory: too few stage starts to compare (%zu after the warm-up, %zu at the end)\n", early_count,
                late_count);
    return 0;
  }
  const long span = goal * 3 / 4;  // frames between the middles of the two stretches
  const long allowed = std::max(GROWTH_KB_FLOOR, GROWTH_KB_PER_MILLION_FRAMES * span / 1000000);
  std::printf(
      "memory at a stage start, medians of %zu after the warm-up and %zu at the end: heap %.1f MB and %.1f MB "
      "(growth %+.2f MB, at most %.2f MB allowed), resident %.1f MB and %.1f MB\n",
      early_count, late_count, early / 1024.0, late / 1024.0, (late - early) / 1024.0, allowed / 1024.0,
      early_resident / 1024.0, late_resident / 1024.0);
  if (late - early > allowed) {
    std::printf("the heap grew by %.2f MB over %ld frames\n", (late - early) / 1024.0, span);
    return 1;
  }
  return 0;
}
