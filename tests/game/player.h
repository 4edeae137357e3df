// Scripted play for the game tests: key presses at resting moments, snapshots between them.
#pragma once
#include <cstring>
#include <utility>
#include <vector>

#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"

// What a test looks at between presses.
struct Snapshot {
  int32_t state, stage, x, y, orientation, turns[3], items, cursor, sound_off, light;
  uint32_t time_ms;
  uint64_t presents;
  int32_t grid[GRID_SIZE][GRID_SIZE];
  platform::CapturedFrame frame;  // the last frame shown
  int32_t inner(int x, int y) const { return grid[INNER_FIRST + x][INNER_FIRST + y]; }
};

enum class When { menu, rest };
struct Press {
  When when;
  int key;
  int hold = 1;  // passes the key stays down
};

// Plays presses one after another: each waits for its moment (the menu shown for two passes,
// or the piece at rest), holds its key, then lets go. Snapshots are taken at each of those
// moments and once more after the last press, when the run is stopped.
class Player {
 public:
  Player(GameHarness& h, std::vector<Press> presses) : presses_(std::move(presses)) {
    h.each_frame = [this](GameHarness& harness, int) { step(harness); };
  }
  std::vector<Snapshot> seen;

 private:
  static Snapshot snapshot(GameHarness& h) {
    Snapshot s;
    s.state = shell.game_state;
    s.stage = world.stage_number;
    s.x = world.piece_x - INNER_FIRST;
    s.y = world.piece_y - INNER_FIRST;
    s.orientation = world.orientation;
    for (int k = 0; k < 3; ++k) s.turns[k] = world.turns_left[k];
    s.items = world.items_left;
    s.cursor = game_front.menu_cursor;
    s.sound_off = world.sound_off;
    s.light = world.light;
    s.time_ms = h.host.now_ms();
    s.presents = h.host.presents;
    std::memcpy(s.grid, world.stage_grid, sizeof s.grid);
    if (!h.host.frames.empty()) s.frame = h.host.frames.back();
    return s;
  }
  void step(GameHarness& h) {
    menu_passes_ = shell.game_state == STATE_MENU ? menu_passes_ + 1 : 0;
    if (held_ > 0) {
      if (--held_ == 0) h.host.release_all_keys();
      return;
    }
    const bool menu_ready = shell.game_state == STATE_MENU && menu_passes_ >= 2;
    const bool ready = next_ < presses_.size()
                           ? (presses_[next_].when == When::menu ? menu_ready : GameHarness::at_rest())
                           : menu_ready || GameHarness::at_rest();
    if (!ready) return;
    seen.push_back(snapshot(h));
    if (next_ == presses_.size()) {
      h.stop();
      return;
    }
    h.host.set_key(presses_[next_].key, true);
    held_ = presses_[next_].hold;
    ++next_;
  }
  std::vector<Press> presses_;
  size_t next_ = 0;
  int held_ = 0;
  int menu_passes_ = 0;
};
