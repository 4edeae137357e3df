// The play rules seen at the moments the piece is at rest, and what a stage holds that the
// programs play in a way of their own. One model for the stage tools and the editor's verdict.
//
// An action (a sideways step or a turn) moves the piece, it falls until it rests again, and
// every cell it enters on the way is evaluated. The model is the game's, cell for cell: the
// whole 40 x 40 grid, so a piece that leaves the 20 x 20 area falls through the border (empty
// in the game's file, walls when STAGE PLAY reads a user file) on to the edge of the grid and
// plays on from there; codes outside 0..9 are walls; a start outside the area is moved into it.
// A seeded random comparison with the game itself (tests/stages) holds the two together.
#pragma once

#include <cstdint>
#include <string>

namespace stages {

constexpr int kSide = 20;             // the inner area is kSide x kSide cells
constexpr int kGameStages = 50;       // records in the game's stage file
constexpr int kUserStages = 10;       // records in the user stage file
constexpr int kGameMaxItems = 10;     // the side panel shows counts 1..10
constexpr int kUserMaxItems = 9;      // the editor allows 9 item tiles
constexpr int kUnlimited = 10;        // a turn allowance this high is never used up
constexpr int kMaxCollectibles = 38;  // items and switches that fit in a packed state

enum Code : int {
  kEmpty = 0,
  kWall = 1,
  kItem = 2,
  kTurnItem = 3,
  kHazard = 4,
  kDir5 = 5,
  kDir6 = 6,
  kDir7 = 7,
  kDir8 = 8,
  kSwitch = 9,
};

struct Stage {
  std::string title;             // source form only
  std::string idea;              // source form only
  std::string block;             // source form only: the block of stages this one belongs to
  bool block_start = false;      // source form only: the first stage of its block
  bool claims_turns = false;     // source form only: every limited allowance is needed ('claim turns')
  int start_x = 0, start_y = 0;  // inner-area coordinates 0..19
  int turns[3] = {0, 0, 0};      // C (+1), X (+2), Z (+3)
  int cell[kSide][kSide] = {};   // [y][x], inner-area coordinates
  int outside = kEmpty;          // code of every grid cell round the area (STAGE PLAY: walls)
  int line = 0;                  // where the record starts in its file (1-based), 0 if unknown
  int row_line[kSide] = {};      // where each picture row starts, 0 if unknown
};

// Where the programs start the piece: the start cell clamped into the area.
int start_column(const Stage& s);
int start_row(const Stage& s);

// ---- what a stage holds beyond the editor's ranges ----------------------------------

enum class Finding {
  turns_above_unlimited,  // key: the turn kind; value: its count (played as unlimited)
  turns_below_zero,       // key, value: a turn that is never allowed
  unknown_code,           // row, col, value: the first code outside 0..9; count: how many (walls)
  too_many_items,         // value: items, count: the limit
  start_outside,          // value, count: the start cell as given; row, col: where play starts
  start_in_wall,          // row, col: the piece starts inside a wall
  start_on_hazard,        // row, col: every attempt is lost at once
  can_leave_area,         // row, col: where the piece can leave the area and fall to the grid's edge
};

struct StageFinding {
  Finding kind = Finding::unknown_code;
  int row = -1, col = -1;  // inner-area cell, -1 when none applies
  int key = -1;            // turn kind 0..2 (C, X, Z), -1 when none applies
  int value = 0, count = 0;
};

constexpr int kMaxFindings = 8;  // every kind at most once, the turn kinds once per turn
// The findings of one stage into `out`, in the order above; returns how many.
int stage_findings(const Stage& s, int max_items, StageFinding (&out)[kMaxFindings]);

// ---- the rules at rest ----------------------------------------------------------------

// One resting moment of play.
struct PlayState {
  int x = 0, y = 0;     // cell of the piece in inner-area coordinates (-10..29: the border too)
  int orientation = 0;  // current down direction 0..3
  int turns[3] = {0, 0, 0};
  uint64_t taken = 0;  // bit i: collectible i (see Rules::collectibles) was taken
};

enum class Outcome { rest, miss, clear, refused };

// The action letters in the order every search tries them: sideways, then the turns.
constexpr char kActions[5] = {'L', 'R', 'C', 'X', 'Z'};

// A resting state as one number (the searches' key) and back.
uint64_t pack_state(const PlayState& s);
PlayState unpack_state(uint64_t key);

// Precomputed view of one stage for fast simulation; holds no memory of its own.
class Rules {
 public:
  Rules() = default;
  explicit Rules(const Stage& s);
  PlayState start() const;
  // Applies one action letter (L, R, C, X, Z) to a resting state. `refused` means the
  // game ignores the key: a blocked sideways step or a turn without allowance.
  Outcome apply(PlayState& st, char action) const;
  int code_at(const PlayState& st, int x, int y) const;  // current code of a cell
  // The start cell is a hazard: every attempt is lost before a key is read.
  bool starts_on_hazard() const;
  int collectibles() const { return collectibles_; }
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
  int base_[kSide + 20][kSide + 20] = {};
  int index_[kSide + 20][kSide + 20] = {};  // collectible index of items and switches, -1 otherwise
  int collectibles_ = 0;                    // items and switches that count, at most kMaxCollectibles
  uint64_t item_bits_ = 0, turn_item_bits_ = 0, switch_bits_ = 0;
  int items_ = 0;
  bool directional_ = false;  // any code 5..8: only then do switches matter
  bool too_many_ = false;
  int start_x_ = 0, start_y_ = 0, start_turns_[3] = {0, 0, 0};
};

}  // namespace stages
