// The breadth-first search over resting states, a budget at a time, and the whole searches
// of the stage tools built on it.
#include "engine/solver/stage_search.h"

#include <cstdlib>
#include <new>

namespace stages {

namespace {

uint32_t hash_key(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  key *= 0xc4ceb9fe1a85ec53ULL;
  key ^= key >> 33;
  return uint32_t(key);
}

template <typename T>
T* table(size_t count, bool zeroed) {
  void* p = zeroed ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

StageSearch::StageSearch(int32_t max_states) : max_states_(max_states < 1 ? 1 : max_states) {
  uint32_t size = 2;
  while (size < 2u * uint32_t(max_states_)) size *= 2;
  slot_mask_ = size - 1;
  // Zeroed pages cost nothing until a search reaches them.
  slots_ = table<Slot>(size, true);
  keys_ = table<uint64_t>(size_t(max_states_), false);
  parents_ = table<int32_t>(size_t(max_states_), false);
  actions_ = table<char>(size_t(max_states_), false);
}

StageSearch::~StageSearch() {
  std::free(slots_);
  std::free(keys_);
  std::free(parents_);
  std::free(actions_);
}

void StageSearch::begin(const Stage& s) {
  rules_ = Rules(s);
  if (++generation_ == 0) {  // once in four thousand million searches: clear for real
    for (uint32_t i = 0; i <= slot_mask_; ++i) slots_[i].generation = 0;
    generation_ = 1;
  }
  count_ = head_ = 0;
  goal_parent_ = -1;
  goal_action_ = 0;
  least_ = -1;
  if (rules_.too_many_collectibles()) {
    status_ = SearchStatus::too_many_collectibles;
    return;
  }
  if (rules_.starts_on_hazard()) {
    status_ = SearchStatus::no_clear;
    return;
  }
  bool added = false;
  find_or_add(pack_state(rules_.start()), -1, 0, added);
  status_ = SearchStatus::running;
}

int32_t StageSearch::find_or_add(uint64_t key, int32_t parent, char action, bool& added) {
  added = false;
  for (uint32_t i = hash_key(key) & slot_mask_;; i = (i + 1) & slot_mask_) {
    Slot& slot = slots_[i];
    if (slot.generation == generation_) {
      if (keys_[slot.node] == key) return slot.node;
      continue;
    }
    if (count_ >= max_states_) return -1;
    slot.generation = generation_;
    slot.node = count_;
    keys_[count_] = key;
    parents_[count_] = parent;
    actions_[count_] = action;
    added = true;
    return count_++;
  }
}

SearchStatus StageSearch::run(int64_t budget) {
  for (; status_ == SearchStatus::running && budget > 0; --budget) {
    if (head_ >= count_) {
      status_ = SearchStatus::no_clear;
      break;
    }
    const int32_t node = head_++;
    const PlayState from = unpack_state(keys_[node]);
    for (char a : kActions) {
      PlayState to = from;
      const Outcome o = rules_.apply(to, a);
      if (o == Outcome::clear) {
        goal_parent_ = node;
        goal_action_ = a;
        least_ = 1;
        for (int32_t i = node; parents_[i] >= 0; i = parents_[i]) ++least_;
        status_ = SearchStatus::cleared;
        break;
      }
      if (o != Outcome::rest) continue;
      bool added = false;
      if (find_or_add(pack_state(to), node, a, added) < 0) {
        status_ = SearchStatus::too_many_states;
        break;
      }
    }
  }
  return status_;
}

std::string StageSearch::moves() const {
  if (status_ != SearchStatus::cleared) return "";
  std::string path(size_t(least_), goal_action_);
  size_t at = path.size() - 1;
  for (int32_t i = goal_parent_; parents_[i] >= 0; i = parents_[i]) path[--at] = actions_[i];
  return path;
}

Solution solve_stage(const Stage& s) {
  StageSearch search(kToolSearchStates);
  search.begin(s);
  Solution sol;
  const SearchStatus status = search.run(INT64_MAX);
  sol.searched = status != SearchStatus::too_many_collectibles && status != SearchStatus::too_many_states;
  sol.states = search.states();
  if (status != SearchStatus::cleared) return sol;
  sol.solvable = true;
  sol.actions = search.least();
  sol.moves = search.moves();
  return sol;
}

std::string solution_actions(const Stage& s) { return solve_stage(s).moves; }

Replay replay(const Stage& s, std::string_view actions) {
  Rules rules(s);
  Replay r;
  r.state = rules.start();
  if (rules.starts_on_hazard()) {
    r.last = Outcome::miss;
    return r;
  }
  for (char a : actions) {
    ++r.used;
    Outcome o = rules.apply(r.state, a);
    if (o == Outcome::refused) continue;  // the game ignores the key
    r.last = o;
    if (o != Outcome::rest) return r;
  }
  return r;
}

}  // namespace stages
