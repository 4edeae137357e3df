// What the stage-file targets share: the world's store read from the input and compared, entry
// by entry, with a copy or with what the stage tools read from the same bytes.
#pragma once
#include <cstring>
#include <vector>

#include "engine/world/stage_file.h"
#include "engine/world/world.h"
#include "fuzz_support.h"
#include "stage_solver.h"

namespace fuzz {

struct StoreCopy {
  int32_t cells[MAX_STAGES + 1][GRID_SIZE][GRID_SIZE];
  int32_t start_x[MAX_STAGES + 1], start_y[MAX_STAGES + 1], turns[MAX_STAGES + 1][3];
};

inline void copy_store(StoreCopy& c) {
  std::memcpy(c.cells, world.stage_store, sizeof c.cells);
  std::memcpy(c.start_x, world.stage_start_x, sizeof c.start_x);
  std::memcpy(c.start_y, world.stage_start_y, sizeof c.start_y);
  std::memcpy(c.turns, world.stage_turns, sizeof c.turns);
}

inline bool store_equals(const StoreCopy& c) {
  return std::memcmp(c.cells, world.stage_store, sizeof c.cells) == 0 &&
         std::memcmp(c.start_x, world.stage_start_x, sizeof c.start_x) == 0 &&
         std::memcmp(c.start_y, world.stage_start_y, sizeof c.start_y) == 0 &&
         std::memcmp(c.turns, world.stage_turns, sizeof c.turns) == 0;
}

// The store's stages 1..n as the stage tools read them from the same bytes.
inline void check_tools_agree(const uint8_t* data, size_t size, stages::Format format, int n) {
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  stages::read_stage_text(as_text(data, size), format, "fuzz.dat", set, errors);
  FUZZ_CHECK(set.stages.size() == static_cast<size_t>(n));
  for (int s = 1; s <= n; ++s) {
    const stages::Stage& t = set.stages[s - 1];
    FUZZ_CHECK(t.start_x == world.stage_start_x[s] && t.start_y == world.stage_start_y[s]);
    for (int k = 0; k < 3; ++k) FUZZ_CHECK(t.turns[k] == world.stage_turns[s][k]);
    for (int y = 0; y < INNER_SIZE; ++y)
      for (int x = 0; x < INNER_SIZE; ++x) FUZZ_CHECK(t.cell[y][x] == world.stage_store[s][INNER_FIRST + x][INNER_FIRST + y]);
  }
}

// Every stage loaded into the grid: the piece starts inside the inner area, the item count is
// the grid's.
inline void check_every_stage_loads(int n) {
  for (int s = 1; s <= n; ++s) {
    FUZZ_CHECK(load_stage(s));
    FUZZ_CHECK(world.piece_x >= INNER_FIRST && world.piece_x <= INNER_LAST);
    FUZZ_CHECK(world.piece_y >= INNER_FIRST && world.piece_y <= INNER_LAST);
    int items = 0;
    for (auto& column : world.stage_grid)
      for (int32_t code : column) items += code == TILE_ITEM || code == TILE_TURN_ITEM;
    FUZZ_CHECK(items == world.items_left);
  }
}

}  // namespace fuzz
