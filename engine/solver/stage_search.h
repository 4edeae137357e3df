// Searches over the resting states of a stage (engine/solver/stage_rules.h).
//
// StageSearch is a breadth-first search that can run a little at a time: the editor gives it
// a number of states per frame, the stage tools run it to the end. Its tables are made once,
// for a fixed number of states, so starting over and running allocate nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/solver/stage_rules.h"

namespace stages {

enum class SearchStatus {
  running,                // states are left to expand
  cleared,                // a clear was found: least() actions at least
  no_clear,               // every resting state was seen, none clears (or the start is a hazard)
  too_many_states,        // the stage has more resting states than the tables hold
  too_many_collectibles,  // more items and switches than a state can hold
};

class StageSearch {
 public:
  // Tables for `max_states` resting states (and a hash table twice as large).
  explicit StageSearch(int32_t max_states);
  ~StageSearch();
  StageSearch(const StageSearch&) = delete;
  StageSearch& operator=(const StageSearch&) = delete;

  // Starts over on `s`.
  void begin(const Stage& s);
  // Expands up to `budget` more resting states; the status afterwards.
  SearchStatus run(int64_t budget);
  SearchStatus status() const { return status_; }
  // Least actions that clear the stage once status() is cleared, -1 otherwise.
  int least() const { return least_; }
  // Distinct resting states seen so far.
  int32_t states() const { return count_; }
  int32_t max_states() const { return max_states_; }
  // The action letters of the least clear ("" unless cleared).
  std::string moves() const;

 private:
  // The node of `key`, adding it when it is new: -1 when the tables are full.
  int32_t find_or_add(uint64_t key, int32_t parent, char action, bool& added);

  struct Slot {
    uint32_t generation;  // the slot is free unless this is the search's generation
    int32_t node;         // index into the node tables
  };
  int32_t max_states_ = 0;
  uint32_t slot_mask_ = 0;      // hash table size minus one (a power of two)
  Slot* slots_ = nullptr;       // open addressing, linear probing
  uint64_t* keys_ = nullptr;    // per node: the packed state, in the order found
  int32_t* parents_ = nullptr;  // per node: the node it was reached from, -1 for the start
  char* actions_ = nullptr;     // per node: the action that reached it
  uint32_t generation_ = 0;     // bumped by begin, so old slots need no clearing
  Rules rules_;
  int32_t count_ = 0;         // nodes found
  int32_t head_ = 0;          // next node to expand
  int32_t goal_parent_ = -1;  // the node whose action cleared the stage
  char goal_action_ = 0;
  int least_ = -1;
  SearchStatus status_ = SearchStatus::no_clear;
};

// ---- whole searches for the stage tools ------------------------------------------------

struct Solution {
  bool solvable = false;
  bool searched = true;  // false when the stage is beyond the solver's limits
  int actions = -1;
  std::string moves;  // action letters, empty when unsolvable
  long states = 0;    // distinct resting states seen
};

// The resting states the whole searches of the stage tools hold at most.
constexpr int32_t kToolSearchStates = 1 << 22;

Solution solve_stage(const Stage& s);

// The action letters that clear a stage in the least number of actions; empty when
// it cannot be cleared. Meant for replaying solutions through the game.
std::string solution_actions(const Stage& s);

// Replays letters from the start; stops at the first miss or clear.
struct Replay {
  Outcome last = Outcome::rest;  // rest when every action left the piece at rest
  int used = 0;                  // actions consumed, counting the one that ended play
  PlayState state;
};
Replay replay(const Stage& s, std::string_view actions);

// Whole reachable graph of resting states, and what a player meets in it.
struct Analysis {
  bool searched = true;          // false when the stage is beyond the solver's limits
  long reachable = 0;            // resting states reachable from the start
  long dead_ends = 0;            // of those, the states from which no clear is possible
  long misses = 0;               // actions from any state that lose the attempt
  long winnable_moves = 0;       // actions the game takes from states that can still clear
  long trapping_moves = 0;       // of those, the ones that come to rest in a dead end, unseen
  long missing_moves = 0;        // of those, the ones that lose the attempt, plainly
  int least = -1;                // least actions to the clear, -1 when none
  double random_clear_rate = 0;  // share of the random players that clear
};
// The graph, and `players` seeded random players of at most `actions` keys each.
Analysis analyse_stage(const Stage& s, int players = 200, int actions = 300, uint32_t seed = 1);

}  // namespace stages
