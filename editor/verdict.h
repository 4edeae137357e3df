// Whether the stage on screen can be cleared, and in how many actions at least: worked out a
// budget of resting states at a time on each pass of editing, so no frame waits for it.
#pragma once
#include <cstdint>

#include "engine/world/world.h"

enum VerdictKind : int32_t {
  VERDICT_NONE = 0,        // nothing judged yet
  VERDICT_CHECKING,        // the search is under way
  VERDICT_CLEAR,           // clears in `least` actions at least
  VERDICT_NO_CLEAR,        // no way to clear it
  VERDICT_TOO_COMPLEX,     // more resting states (or items and switches) than the search holds
  VERDICT_START_IN_WALL,   // the piece would start inside a wall
  VERDICT_TOO_MANY_ITEMS,  // more items than the editor allows (`items`)
};

constexpr int VERDICT_STATES = 1 << 18;  // resting states the search holds
constexpr int VERDICT_BUDGET = 4000;     // resting states expanded per pass

struct VerdictGlobals {
  int32_t judged = 0;                          // 1 once a stage was taken for judging
  int32_t stage = 0;                           // the stage number judged
  int32_t cells[INNER_SIZE][INNER_SIZE] = {};  // its editable area, [x][y], as it was taken
  int32_t start_x = 0, start_y = 0;            // its start cell
  int32_t turns[3] = {};                       // its turn allowances
  int32_t kind = VERDICT_NONE;                 // what the line says
  int32_t least = -1;                          // VERDICT_CLEAR: the least actions
  int32_t items = 0;                           // VERDICT_TOO_MANY_ITEMS: the items it holds
  int32_t passes = 0;                          // passes the search has run on this stage
};
extern VerdictGlobals verdict;

// Tests: back to nothing judged.
void reset_verdict();
// Each pass of editing, before the screen is drawn: the stage on screen is taken again when it
// changed (as F6 would save it: the start emptied and floored), then searched for a budget.
void advance_verdict();
// The verdict's line right of the F8 label, inside the editor screen's 10-pixel text.
void draw_verdict();
