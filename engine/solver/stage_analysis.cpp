// The whole graph of a stage's resting states, and what random players make of it.
#include <array>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/solver/stage_search.h"

namespace stages {

Analysis analyse_stage(const Stage& s, int players, int actions, uint32_t seed) {
  Analysis an;
  Rules rules(s);
  if (rules.too_many_collectibles()) {
    an.searched = false;
    return an;
  }
  // Where each action leads from each state: a state, or one of these.
  constexpr int kMiss = -1, kClear = -2, kRefused = -3;
  std::vector<uint64_t> keys;
  std::vector<int> depth;
  std::vector<std::array<int, 5>> edges;
  std::unordered_map<uint64_t, int> seen;
  PlayState st = rules.start();
  if (rules.starts_on_hazard()) return an;
  keys.push_back(pack_state(st));
  depth.push_back(0);
  seen.emplace(keys[0], 0);
  for (size_t head = 0; head < keys.size(); ++head) {
    PlayState cur = unpack_state(keys[head]);
    std::array<int, 5> out{};
    for (int i = 0; i < 5; ++i) {
      PlayState nx = cur;
      Outcome o = rules.apply(nx, kActions[i]);
      if (o == Outcome::miss) {
        ++an.misses;
        out[i] = kMiss;
      } else if (o == Outcome::clear) {
        out[i] = kClear;
        if (an.least < 0 || depth[head] + 1 < an.least) an.least = depth[head] + 1;
      } else if (o == Outcome::refused) {
        out[i] = kRefused;
      } else {
        auto [it, fresh] = seen.emplace(pack_state(nx), int(keys.size()));
        if (fresh) {
          keys.push_back(it->first);
          depth.push_back(depth[head] + 1);
        }
        out[i] = it->second;
      }
    }
    edges.push_back(out);
  }
  an.reachable = long(keys.size());
  // Winnable states: those from which a clear can be reached, found backwards from the clears.
  std::vector<std::vector<int>> back(keys.size());
  std::vector<char> good(keys.size(), 0);
  std::deque<int> q;
  for (size_t i = 0; i < keys.size(); ++i)
    for (int t : edges[i]) {
      if (t >= 0) back[size_t(t)].push_back(int(i));
      if (t == kClear && !good[i]) {
        good[i] = 1;
        q.push_back(int(i));
      }
    }
  while (!q.empty()) {
    int i = q.front();
    q.pop_front();
    for (int p : back[size_t(i)])
      if (!good[size_t(p)]) {
        good[size_t(p)] = 1;
        q.push_back(p);
      }
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!good[i]) {
      ++an.dead_ends;
      continue;
    }
    for (int t : edges[i]) {
      if (t == kRefused) continue;
      ++an.winnable_moves;
      if (t == kMiss) ++an.missing_moves;
      if (t >= 0 && !good[size_t(t)]) ++an.trapping_moves;
    }
  }
  // Random players: each presses, uniformly, one of the keys the game takes at that moment,
  // starts again after a miss (or with Q when no key does anything), and stops at the clear.
  std::mt19937 rng(seed);
  int cleared = 0;
  for (int p = 0; p < players; ++p) {
    int at = 0;
    for (int n = 0; n < actions; ++n) {
      int options[5], count = 0;
      for (int t : edges[size_t(at)])
        if (t != kRefused) options[count++] = t;
      if (count == 0) {
        at = 0;
        continue;
      }
      const int t = options[rng() % unsigned(count)];
      if (t == kClear) {
        ++cleared;
        break;
      }
      at = t == kMiss ? 0 : t;
    }
  }
  an.random_clear_rate = players > 0 ? double(cleared) / players : 0;
  return an;
}

}  // namespace stages
