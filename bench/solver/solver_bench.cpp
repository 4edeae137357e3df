// The breadth-first search over resting states on the largest shipped stages (and, for the
// editor's passes, on a room past its bound): the longest of the editor's passes (the frame
// time a verdict takes at most), the whole search on the tables made once, and the same search
// on std::unordered_map and std::vector, made for each stage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "editor/verdict.h"
#include "stage_solver.h"

namespace {

using namespace stages;

// An open room with free turns, items, switches and a blade: more resting states than the
// editor's search holds, so that it runs into its bound.
Stage open_room() {
  std::mt19937 rng(3);
  Stage s;
  s.outside = kWall;
  for (int i = 0; i < 40; ++i) s.cell[rng() % kSide][rng() % kSide] = kWall;
  for (int i = 0; i < 9; ++i) s.cell[rng() % kSide][rng() % kSide] = kItem;
  for (int i = 0; i < 20; ++i) s.cell[rng() % kSide][rng() % kSide] = kSwitch;
  s.cell[5][5] = kDir5;
  s.cell[19][3] = kItem;
  s.start_x = s.start_y = 10;
  s.cell[10][10] = kEmpty;
  for (int& t : s.turns) t = kUnlimited;
  return s;
}

// User stage 10 and game stage 39, the most resting states of each set, and the open room.
const Stage& shipped(int which) {
  static const std::vector<Stage> chosen = [] {
    std::vector<Stage> out;
    for (const char* name : {VX_GEN_DIR "/usermap.dat", VX_GEN_DIR "/data/stage.dat"}) {
      StageSet set;
      std::vector<Diagnostic> errors;
      if (!read_stage_file(name, Format::automatic, set, errors) || set.stages.size() < (set.user ? 10u : 39u)) {
        std::fprintf(stderr, "%s: not the shipped stages\n", name);
        std::exit(1);
      }
      out.push_back(set.stages[set.user ? 9 : 38]);
    }
    out.push_back(open_room());
    return out;
  }();
  return chosen[size_t(which)];
}

void name_stage(benchmark::State& state) {
  static const char* const names[3] = {"user stage 10", "game stage 39", "open room, past the bound"};
  state.SetLabel(names[state.range(0)]);
}

void BM_LongestVerdictPass(benchmark::State& state) {
  const Stage& s = shipped(int(state.range(0)));
  StageSearch search(VERDICT_STATES);
  int passes = 0;
  for (auto _ : state) {
    search.begin(s);
    double longest = 0;
    passes = 0;
    while (search.status() == SearchStatus::running) {
      const auto start = std::chrono::steady_clock::now();
      search.run(VERDICT_BUDGET);
      longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      ++passes;
    }
    state.SetIterationTime(longest);
  }
  state.counters["passes"] = passes;
  name_stage(state);
}

void BM_WholeSearch(benchmark::State& state) {
  const Stage& s = shipped(int(state.range(0)));
  StageSearch search(VERDICT_STATES);
  for (auto _ : state) {
    search.begin(s);
    benchmark::DoNotOptimize(search.run(INT64_MAX));
  }
  state.counters["states"] = search.states();
  name_stage(state);
}

// The same breadth-first search, on the standard containers.
void BM_WholeSearchOnStandardContainers(benchmark::State& state) {
  const Stage& s = shipped(int(state.range(0)));
  long found = 0;
  for (auto _ : state) {
    Rules rules(s);
    std::vector<uint64_t> keys{pack_state(rules.start())};
    std::unordered_map<uint64_t, int> seen{{keys[0], 0}};
    bool cleared = false;
    for (size_t head = 0; head < keys.size() && !cleared; ++head) {
      const PlayState from = unpack_state(keys[head]);
      for (char a : kActions) {
        PlayState to = from;
        const Outcome o = rules.apply(to, a);
        if (o == Outcome::clear) {
          cleared = true;
          break;
        }
        if (o == Outcome::rest && seen.emplace(pack_state(to), int(keys.size())).second) keys.push_back(pack_state(to));
      }
    }
    found = long(keys.size());
    benchmark::DoNotOptimize(cleared);
  }
  state.counters["states"] = double(found);
  name_stage(state);
}

BENCHMARK(BM_LongestVerdictPass)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSearchOnStandardContainers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
