// Stage files, their checks and an exact solver of the play rules.
//
// The solver sees play at the moments the piece is at rest: an action (a sideways
// step or a turn) moves the piece, it falls until it rests again, and every cell it
// enters on the way is evaluated. A breadth-first search over those resting states
// gives the least number of actions that clears a stage.
//
// The model is the game's, cell for cell: the whole 40 x 40 grid, so a piece that leaves the
// 20 x 20 area falls through the border (empty in the game's file, walls when STAGE PLAY reads
// a user file) on to the edge of the grid and plays on from there; codes outside 0..9 are
// walls; a start outside the area is moved into it. A random comparison with the game itself
// (tests/stages) holds the two together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stages {

constexpr int kSide = 20;          // the inner area is kSide x kSide cells
constexpr int kGameStages = 50;    // records in the game's stage file
constexpr int kUserStages = 10;    // records in the user stage file
constexpr int kGameMaxItems = 10;  // the side panel shows counts 1..10
constexpr int kUserMaxItems = 9;   // the editor allows 9 item tiles
constexpr int kUnlimited = 10;     // a turn allowance this high is never used up

enum Code : int {
  kEmpty = 0, kWall = 1, kItem = 2, kTurnItem = 3, kHazard = 4,
  kDir5 = 5, kDir6 = 6, kDir7 = 7, kDir8 = 8, kSwitch = 9,
};

struct Stage {
  std::string title;  // source form only
  std::string idea;   // source form only
  std::string block;  // source form only: the block of stages this one belongs to
  bool block_start = false;   // source form only: the first stage of its block
  bool claims_turns = false;  // source form only: every limited allowance is needed ('claim turns')
  int start_x = 0, start_y = 0;  // inner-area coordinates 0..19
  int turns[3] = {0, 0, 0};      // C (+1), X (+2), Z (+3)
  int cell[kSide][kSide] = {};   // [y][x], inner-area coordinates
  int outside = kEmpty;          // code of every grid cell round the area (STAGE PLAY: walls)
  int line = 0;                  // where the record starts in its file (1-based), 0 if unknown
  int row_line[kSide] = {};      // where each picture row starts, 0 if unknown
};

enum class Format { automatic, game, user, source };

struct Diagnostic {
  int stage = 0;  // 1-based; 0 for the file as a whole
  int row = -1;   // inner-area row 0..19, -1 if none applies
  int col = -1;   // inner-area column 0..19
  int line = 0;   // line in the file, 0 if unknown
  std::string message;
  bool warning = false;  // a finding on a stage the programs still play; no verdict hangs on it
};

// "stage 3, row 4, column 7: ..." (with "line N" when known).
std::string format_diagnostic(const Diagnostic& d);

struct StageSet {
  Format format = Format::game;  // what was read (never automatic)
  bool user = false;             // a user set: 9 items at most, written with a trailer
  int edit_lock = 0;             // trailer number of a user file
  std::vector<Stage> stages;
};

// Reads any of the three forms; the number forms through the programs' own reader, so every
// stage is what the game or STAGE PLAY would play. Every finding is appended to `errors`:
// errors where the file is not what a program writes (a number missing or malformed, a bad
// source line), warnings on stages that play all the same. Returns true when no error was
// found; a file that cannot be read, a directory or an endless input is an error too.
bool read_stage_text(std::string_view text, Format format, std::string_view file_name,
                     StageSet& out, std::vector<Diagnostic>& errors);
bool read_stage_file(const std::string& path, Format format, StageSet& out,
                     std::vector<Diagnostic>& errors);

// Content checks of one stage, all warnings: codes, start cell, turn counts, item count, and
// whether the piece can leave the area.
void check_stage(const Stage& s, int number, int max_items, std::vector<Diagnostic>& errors);
// Where the game starts the piece: the start cell clamped into the area.
int start_column(const Stage& s);
int start_row(const Stage& s);
// `bytes` with every byte that is not printable ASCII (and the backslash) as \xNN.
std::string printable(std::string_view bytes);
bool has_errors(const std::vector<Diagnostic>& found);

std::string write_game_dat(const std::vector<Stage>& stages);
std::string write_user_dat(const std::vector<Stage>& stages, int edit_lock);
std::string write_source(const StageSet& set);

// The game's stage file (or, with `user`, a user stage file with `edit_lock`), through the
// engine's writer: beside the target, then renamed over it.
bool write_stage_dat(const std::string& path, const std::vector<Stage>& stages, bool user, int edit_lock);

// ---- rules -----------------------------------------------------------------------

// One resting moment of play.
struct PlayState {
  int x = 0, y = 0;    // cell of the piece in inner-area coordinates (-10..29: the border too)
  int orientation = 0; // current down direction 0..3
  int turns[3] = {0, 0, 0};
  uint64_t taken = 0;  // bit i: collectible i (see Rules::collectible) was taken
};

enum class Outcome { rest, miss, clear, refused };

// Precomputed view of one stage for fast simulation.
class Rules {
 public:
  explicit Rules(const Stage& s);
  PlayState start() const;
  // Applies one action letter (L, R, C, X, Z) to a resting state. `refused` means the
  // game ignores the key: a blocked sideways step or a turn without allowance.
  Outcome apply(PlayState& st, char action) const;
  int code_at(const PlayState& st, int x, int y) const;  // current code of a cell
  int collectibles() const { return int(collect_x_.size()); }
  // 1 when the item or switch of cell (x, y) has been taken in `st`.
  bool taken_at(const PlayState& st, int x, int y) const;
  int items() const { return items_; }
  bool too_many_collectibles() const { return too_many_; }
  bool has_directional() const { return directional_; }  // any code 5..8 in the area

 private:
  Outcome enter(PlayState& st, int x, int y) const;
  Outcome fall(PlayState& st) const;
  int rotation(uint64_t taken) const;

  // The whole grid, [y + 10][x + 10] for inner-area coordinates x, y.
  int base_[kSide + 20][kSide + 20];
  int index_[kSide + 20][kSide + 20];  // collectible index of items and switches, -1 otherwise
  std::vector<int> collect_x_, collect_y_;
  uint64_t item_bits_ = 0, turn_item_bits_ = 0, switch_bits_ = 0;
  int items_ = 0;
  bool directional_ = false;  // any code 5..8: only then do switches matter
  bool too_many_ = false;
  int start_x_ = 0, start_y_ = 0, start_turns_[3] = {0, 0, 0};
};

struct Solution {
  bool solvable = false;
  bool searched = true;  // false when the stage is beyond the solver's limits
  int actions = -1;
  std::string moves;     // action letters, empty when unsolvable
  long states = 0;       // distinct resting states seen
};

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
  bool searched = true;      // false when the stage is beyond the solver's limits
  long reachable = 0;        // resting states reachable from the start
  long dead_ends = 0;        // of those, the states from which no clear is possible
  long misses = 0;           // actions from any state that lose the attempt
  long winnable_moves = 0;   // actions the game takes from states that can still clear
  long trapping_moves = 0;   // of those, the ones that come to rest in a dead end, unseen
  long missing_moves = 0;    // of those, the ones that lose the attempt, plainly
  int least = -1;            // least actions to the clear, -1 when none
  double random_clear_rate = 0;  // share of the random players that clear
};
// The graph, and `players` seeded random players of at most `actions` keys each.
Analysis analyse_stage(const Stage& s, int players = 200, int actions = 300, uint32_t seed = 1);

}  // namespace stages
