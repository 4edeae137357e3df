// Scripted runs of zolbrook for the editor tests: user stage files made from a few cells, and
// steps that hold keys for a number of passes once their moment has come.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game_harness.h"
#include "platform/keys.h"

// One record of a user stage file: an empty stage with a few cells set.
struct UserStage {
  int32_t start_x = 10, start_y = 10;  // inner-area cell
  int32_t turns[3] = {0, 10, 0};
  std::vector<std::tuple<int, int, int64_t>> cells;  // inner-area x, y, code (any number)
};

// The text of a user stage file: ten records (stages not given are F3's new stage), then the
// trailer number unless `lock` is empty; LF line ends, as a file made elsewhere would have.
inline std::string user_file_text(const std::vector<std::pair<int, UserStage>>& given, const std::string& lock = "0") {
  std::string text;
  for (int n = 1; n <= EDITOR_STAGES; ++n) {
    UserStage s;
    for (const auto& [number, stage] : given)
      if (number == n) s = stage;
    int64_t grid[20][20] = {};
    for (auto [x, y, code] : s.cells) grid[y][x] = code;
    text += std::to_string(s.start_x) + " " + std::to_string(s.start_y) + " " + std::to_string(s.turns[0]) + " " +
            std::to_string(s.turns[1]) + " " + std::to_string(s.turns[2]) + "\n";
    for (auto& row : grid)
      for (int x = 0; x < 20; ++x) text += std::to_string(row[x]) + (x < 19 ? " " : "\n");
  }
  if (!lock.empty()) text += lock + " trailer\n";
  return text;
}

// Inner-area cell (x, y) of stage s in the store.
inline int32_t stored(int s, int x, int y) { return world.stage_store[s][INNER_FIRST + x][INNER_FIRST + y]; }

inline bool editing() { return shell.game_state == STATE_EDITING; }
inline bool in_menu() { return shell.game_state == STATE_MENU; }

// A step: waits until `ready` holds (with nothing held), then holds `keys` for `passes` passes.
struct Step {
  std::vector<int> keys;
  int passes = 1;
  std::function<bool()> ready = nullptr;
};

// Runs steps one after another on the harness. `observe` sees every pass before the keys of
// that pass are set. After the last step the run is stopped on the next pass.
class EditorScript {
 public:
  EditorScript(GameHarness& h, std::vector<Step> steps) : steps_(std::move(steps)) {
    h.frame_ms = 50;
    h.each_frame = [this](GameHarness& harness, int) { pass(harness); };
  }
  std::function<void(GameHarness&)> observe;
  // Steps that have begun.
  size_t begun = 0;
  // GameState at the start of the last pass (the run ends in the shutdown's own state).
  int32_t last_state = STATE_NEW_GAME;

 private:
  void pass(GameHarness& h) {
    menu_passes_ = in_menu() ? menu_passes_ + 1 : 0;
    last_state = shell.game_state;
    if (observe) observe(h);
    if (held_ > 0 && --held_ > 0) return;
    h.host.release_all_keys();
    if (next_ == steps_.size()) {
      h.stop();
      return;
    }
    const Step& step = steps_[next_];
    // In the menu a step waits for the menu to have been shown without keys, so that an edge
    // of Space is seen.
    const bool started = shell.game_state != STATE_NEW_GAME;
    const bool ready = step.ready ? step.ready() : started && (!in_menu() || menu_passes_ >= 2);
    if (!ready) return;
    for (int key : step.keys) h.host.set_key(key, true);
    held_ = step.passes;
    ++next_;
    begun = next_;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  int held_ = 0;
  int menu_passes_ = 0;
};

// Steps into the editor from the start: STAGE EDIT chosen, then one pass with nothing held.
inline std::vector<Step> open_editor() {
  return {{{platform::VK_DOWN}, 1}, {{platform::VK_SPACE}, 1}, {{}, 1, editing}};
}
// Steps to STAGE PLAY from the start.
inline std::vector<Step> open_play() { return {{{platform::VK_SPACE}, 1}}; }

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
