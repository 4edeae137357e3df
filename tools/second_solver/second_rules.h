// An exact model of Vextor2's play, written from the rules rather than from the game's
// code, and a breadth-first solver over it.
//
// The solver sees play when the character rests: one key (R, L or T for turn) makes it
// walk or turn, it then falls cell by cell until something holds it, and every cell it
// enters on the way is resolved (a spike kills, a star is taken, the last star clears
// the stage at once). A resting state is the cell, the fall direction, the stars taken
// (which fix the 2/3 parity) and whether the next key is the one wasted after a
// (re)start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage_file.h"

namespace second {

constexpr int COLUMNS = 11;  // grid columns 0..10; files fill 1..10
constexpr int ROWS = 9;      // grid rows 0..8; files fill 1..8
constexpr int MAX_STARS = 48;          // stars the search can tell apart
constexpr long MAX_STATES = 4000000;   // resting states the search will hold
constexpr char KEYS[3] = {'R', 'L', 'T'};

enum Code : int { EMPTY = 0, WALL = 1, SPIKES_UP = 2, SPIKES_DOWN = 3, SPIKES_BOTH = 4, YELLOW = 5, GREEN = 6 };

struct Rest {
  int x = 0, y = 0;
  int fall = 1;        // +1 towards higher rows, -1 towards lower
  bool wasted = true;  // the next key only counts as the first action after a (re)start
  uint64_t taken = 0;  // bit i: star i (file order) has been taken
};

enum class Outcome { rest, miss, clear, leaves_grid };

struct Cell {
  int x = 0, y = 0;
};

class Model {
 public:
  explicit Model(const v2::StageFile& file);

  // The stage as loaded: the start cell is not fall-tested until something moves.
  Rest start() const;
  // One key on a resting state. A miss leaves `r` at the restarted stage (its start
  // fall-tested, as after a death in mid-walk); leaves_grid reports the cell outside the
  // grid that play would have read in `outside`.
  Outcome apply(Rest& r, char key, Cell* outside = nullptr) const;

  // Current code of a grid cell, or -1 outside the grid.
  int code(const Rest& r, int x, int y) const;
  int stars() const { return int(star_x_.size()); }
  bool yellow_parity(const Rest& r) const;  // 1 when 2 and 3 are swapped

  // Problems that make the stage unplayable or unsearchable, one plain line each.
  std::vector<std::string> problems() const;
  // The start cell rests on a floor, so a stage plays the same however it was entered.
  bool start_stands() const;

 private:
  Outcome settle(Rest& r, bool resolve_first, Cell* outside, Cell* died_again) const;
  Outcome restart(Rest& r, Cell* outside, Cell* died_again) const;

  int base_[COLUMNS][ROWS] = {};
  int star_[COLUMNS][ROWS];  // star index, -1 for other cells
  std::vector<int> star_x_, star_y_;
  uint64_t yellow_bits_ = 0, all_bits_ = 0;
  int start_x_, start_y_;
};

struct Solution {
  bool searched = false;  // false when the stage has problems or is too large
  bool solvable = false;
  std::string keys;       // least key presses that clear, the wasted ones included
  long states = 0;        // distinct resting states reached
  bool leaves_grid = false;
  Cell outside;           // the first cell outside the grid that play reaches
  std::string to_outside; // keys that lead there
};
Solution solve(const Model& model);

// Plays keys from the start; stops at the first miss, clear or leak.
struct Replay {
  Outcome last = Outcome::rest;
  int used = 0;
  Rest state;
};
Replay replay(const Model& model, std::string_view keys);

struct Analysis {
  long reachable = 0;
  long dead_ends = 0;        // reachable resting states that cannot clear without a miss or giving up
  double random_clears = 0;  // chance that random keys clear within the budget
  int random_half = 0;       // keys by which random keys have cleared half the time; 0: not within the cap
  int decisions = 0;         // states on the least solution where some key loses: a miss or a dead end
  int trap_points = 0;       // of those, the ones where some key walks into a dead end
  long wrong_moves = 0;      // keys from a clearable state into a dead end, over all reachable states
  long late_wrong_moves = 0;  // of those, the ones after which a star can still be taken
  bool one_key = false;      // the least solution presses a single key throughout
  std::string first_trap;    // the least solution's keys up to its first trap point, then the wrong key
};
// Random play is worked out exactly over the resting states: each key R, L or T is pressed
// with chance 1/3, a miss goes on from the restart, and `budget` keys are pressed at most.
Analysis analyse(const Model& model, const Solution& solution, int budget);

// Cells (the 80 codes and the start) in which two stages differ.
int cells_apart(const v2::StageFile& a, const v2::StageFile& b);
// The stage seen in a mirror (left-right), flipped (up-down: ^ and v trade places) or both.
enum class Turn { none, mirror, flip, both };
v2::StageFile turned(const v2::StageFile& f, Turn turn);
// The fewest cells apart of `a` and `b` as drawn, mirrored, flipped or both.
int cells_apart_turned(const v2::StageFile& a, const v2::StageFile& b);

// Stage numbers (1-based) whose value is more than `slack` below the median of the `window`
// stages before it (of those there are, from the second stage on).
std::vector<int> below_running_median(const std::vector<double>& values, int window, double slack);
// How rare a random clear is, in powers of ten: 0 for certain, 3 for one in a thousand.
double rarity(double random_clears);

// Spearman's rank correlation of the values with their order 1, 2, 3...; ties share a rank.
double rank_correlation(const std::vector<double>& values);

}  // namespace second
