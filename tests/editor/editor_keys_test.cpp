// The editor's keys: their order, wraps, clamps, the shared repeat delay, the item limit and
// the keypad.
#include <gtest/gtest.h>

#include <map>

#include "editor_script.h"
#include "engine/display/display.h"
#include "platform/display_device.h"

namespace {

using namespace platform;

bool cooled() { return editor.editor_cooldown <= 0; }

// Runs the editor on `file` with `steps` after it has opened; returns nothing, the state is
// inspected afterwards.
void edit(GameHarness& h, const std::string& file, const std::vector<Step>& steps,
          std::function<void(GameHarness&)> observe = nullptr) {
  h.write_file("usermap.dat", file);
  EditorScript script(h, open_editor() + steps);
  script.observe = std::move(observe);
  h.run(2000);
  ASSERT_FALSE(h.hit_limit);
}

int pixel_of(platform::Surface* s, int x, int y) {
  platform::SurfaceAccess a;
  if (!s || !platform::surface_lock(s, &a)) return -1;
  const int value = a.pixels[y * a.pitch + x];
  platform::surface_unlock(s);
  return value;
}

struct Outcome {
  int32_t stage, tile, cursor_x, cursor_y, turns[3];
};
Outcome outcome() {
  const int s = world.stage_number;
  return {s, editor.selected_tile, editor.editor_cursor_x, editor.editor_cursor_y,
          {world.stage_turns[s][0], world.stage_turns[s][1], world.stage_turns[s][2]}};
}

// `keys` held together for one pass, `times` times, each once the delay has run out.
std::vector<Step> presses(std::vector<int> keys, int times = 1) {
  return std::vector<Step>(static_cast<size_t>(times), Step{std::move(keys), 1, cooled});
}

TEST(EditorKeys, WrapClampAndBlockingByTheSharedDelay) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Outcome want;
  };
  const Case cases[] = {
      {"F1 wraps from 1 to 10", presses({VK_F1}), {10, 1, 20, 20, {0, 10, 0}}},
      {"F2 wraps from 10 to 1", presses({VK_F2}, 10), {1, 1, 20, 20, {0, 10, 0}}},
      {"Shift wraps from 9 to 0", presses({VK_SHIFT}, 9), {1, 0, 20, 20, {0, 10, 0}}},
      {"C counts to 10, then 0", presses({'C'}, 11), {1, 1, 20, 20, {0, 10, 0}}},
      {"X wraps from 10 to 0", presses({'X'}), {1, 1, 20, 20, {0, 0, 0}}},
      {"Z counts up", presses({'Z'}, 3), {1, 1, 20, 20, {0, 10, 3}}},
      {"Up stops at 10", presses({VK_UP}, 12), {1, 1, 20, 10, {0, 10, 0}}},
      {"Down stops at 29", presses({VK_DOWN}, 12), {1, 1, 20, 29, {0, 10, 0}}},
      {"Left stops at 10", presses({VK_LEFT}, 12), {1, 1, 10, 20, {0, 10, 0}}},
      {"Right stops at 29", presses({VK_RIGHT}, 12), {1, 1, 29, 20, {0, 10, 0}}},
      // The first key that acts starts the delay; the later ones of the pass are refused.
      {"F1 blocks F2", presses({VK_F1, VK_F2}), {10, 1, 20, 20, {0, 10, 0}}},
      {"Shift blocks C", presses({VK_SHIFT, 'C'}), {1, 2, 20, 20, {0, 10, 0}}},
      {"C blocks X and Z", presses({'C', 'X', 'Z'}), {1, 1, 20, 20, {1, 10, 0}}},
      {"Z blocks the arrows", presses({'Z', VK_UP, VK_LEFT}), {1, 1, 20, 20, {0, 10, 1}}},
      {"Up blocks Left", presses({VK_UP, VK_LEFT}), {1, 1, 20, 19, {0, 10, 0}}},
      // An arrow at its limit does not act, so it starts no delay.
      {"Up at the top lets Left act", presses({VK_UP}, 10) + presses({VK_UP, VK_LEFT}), {1, 1, 19, 10, {0, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    edit(h, user_file_text({}), c.steps);
    const Outcome got = outcome();
    EXPECT_EQ(got.stage, c.want.stage);
    EXPECT_EQ(got.tile, c.want.tile);
    EXPECT_EQ(got.cursor_x, c.want.cursor_x);
    EXPECT_EQ(got.cursor_y, c.want.cursor_y);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.turns[k], c.want.turns[k]) << k;
  }
}

TEST(EditorKeys, HeldKeysRepeatAfterTheirDelay) {
  // Held for 1.2 s; the gaps between actions on the virtual clock.
  struct Case {
    int key;
    double delay;
    std::function<int32_t()> value;
  };
  const Case cases[] = {
      {VK_F2, 0.25, [] { return world.stage_number; }},
      {VK_SHIFT, 0.25, [] { return editor.selected_tile; }},
      {VK_F5, 0.2, [] { return stored(1, 0, 0); }},
      {'C', 0.2, [] { return world.stage_turns[1][0]; }},
      {VK_RIGHT, 0.1, [] { return editor.editor_cursor_x; }},
  };
  UserStage blocks;
  blocks.cells = {{0, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    GameHarness h(install_editor);
    std::vector<uint32_t> changes;
    int32_t last = 0;
    bool started = false;
    edit(h, user_file_text({{1, blocks}}), {{{}, 3}, {{c.key}, 24}}, [&](GameHarness& run) {
      if (!editing()) return;
      const int32_t now = c.value();
      if (started && now != last) changes.push_back(run.host.now_ms());
      started = true;
      last = now;
    });
    ASSERT_GE(changes.size(), 4u);
    for (size_t i = 1; i < changes.size(); ++i) {
      const double gap = (changes[i] - changes[i - 1]) / 1000.0;
      // The delay runs down by whole frames of 50 ms after each drawing.
      EXPECT_GE(gap, c.delay - 1e-9) << i;
      EXPECT_LE(gap, c.delay + 0.1 + 1e-9) << i;
    }
  }
}

TEST(EditorKeys, NewStageStartAndBlockTurn) {
  UserStage s;
  s.start_x = 4;
  s.start_y = 5;
  s.turns[0] = 3;
  s.turns[2] = 7;
  s.cells = {{0, 0, 5}, {1, 0, 6}, {2, 0, 7}, {3, 0, 8}, {4, 0, 2}, {10, 10, 9}};
  const std::string file = user_file_text({{1, s}, {2, s}});
  {
    SCOPED_TRACE("F5 turns every directional block of the stage on screen");
    GameHarness h(install_editor);
    edit(h, file, {{{VK_F5}, 1}});
    EXPECT_EQ(stored(1, 0, 0), 6);
    EXPECT_EQ(stored(1, 1, 0), 7);
    EXPECT_EQ(stored(1, 2, 0), 8);
    EXPECT_EQ(stored(1, 3, 0), 5);
    EXPECT_EQ(stored(1, 4, 0), 2);
    EXPECT_EQ(stored(2, 0, 0), 5);
  }
  {
    SCOPED_TRACE("F4 moves the start under the cursor and clears that cell");
    GameHarness h(install_editor);
    edit(h, file, {{{VK_F4}, 1}});
    EXPECT_EQ(world.stage_start_x[1], 10);
    EXPECT_EQ(world.stage_start_y[1], 10);
    EXPECT_EQ(stored(1, 10, 10), 0);
  }
  {
    SCOPED_TRACE("F3 empties the stage, start at the centre, unlimited half turns");
    GameHarness h(install_editor);
    edit(h, file, {{{VK_F2}, 1}, {{VK_F3}, 1, cooled}});
    EXPECT_EQ(world.stage_number, 2);
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y) ASSERT_EQ(stored(2, x, y), 0) << x << "," << y;
    EXPECT_EQ(world.stage_start_x[2], 10);
    EXPECT_EQ(world.stage_start_y[2], 10);
    EXPECT_EQ(world.stage_turns[2][0], 0);
    EXPECT_EQ(world.stage_turns[2][1], 10);
    EXPECT_EQ(world.stage_turns[2][2], 0);
    EXPECT_EQ(stored(1, 0, 0), 5);  // the other stage is untouched
  }
  {
    SCOPED_TRACE("F3 waits for the delay");
    GameHarness h(install_editor);
    edit(h, file, {{{VK_F2}, 1}, {{VK_F3}, 1}});
    EXPECT_EQ(stored(2, 0, 0), 5);
  }
}

TEST(EditorKeys, DigitsAndSpacePlaceAndTheKeypadDoesNothing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int32_t want;
  };
  const Case cases[] = {
      {"Space places the selected tile", {VK_SPACE}, 1},
      {"digit 7", {'7'}, 7},
      {"digit 0", {'0'}, 0},
      {"later digits win", {'4', '9'}, 9},
      {"digits come after Space", {VK_SPACE, '6'}, 6},
      {"keypad 7", {VK_NUMPAD0 + 7}, 3},
      {"keypad 0", {VK_NUMPAD0}, 3},
  };
  UserStage s;
  s.cells = {{10, 10, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    edit(h, user_file_text({{1, s}}), {{c.keys, 1}});
    EXPECT_EQ(stored(1, 10, 10), c.want);
  }
}

TEST(EditorKeys, TheSpaceThatOpensTheEditorPlacesNothingUntilItIsLetGo) {
  // A press of Space on STAGE EDIT that lasts past the editor's opening, then a new press.
  UserStage s;
  s.start_x = s.start_y = 0;
  GameHarness h(install_editor);
  h.write_file("usermap.dat", user_file_text({{1, s}}));
  int32_t after_hold = -1;
  EditorScript script(h, {{{VK_DOWN}, 1}, {{VK_SPACE}, 12}, {{}, 2}, {{VK_SPACE}, 1}, {{}, 1}});
  script.observe = [&](GameHarness&) {
    if (script.begun == 3 && after_hold < 0) after_hold = stored(1, 10, 10);
  };
  h.run(2000);
  ASSERT_EQ(script.last_state, STATE_EDITING);
  EXPECT_EQ(after_hold, 0);
  EXPECT_EQ(stored(1, 10, 10), 1);  // the next press places
}

TEST(EditorKeys, TheTenthItemIsShownForOneFrameThenUndone) {
  // Nine items on row 0; the cursor is on (10, 10).
  UserStage nine;
  for (int x = 0; x < 9; ++x) nine.cells.push_back({x, 0, x % 2 ? 3 : 2});
  UserStage hand_made = nine;  // ten items, from outside the editor
  hand_made.cells.push_back({9, 0, 2});
  struct Case {
    const char* name;
    UserStage stage;
    std::vector<int> keys;
    int x;          // inner cell the keys act on (after moving the cursor there)
    int32_t shown;  // the cell during the frame of the placement
    int32_t after;  // and once the limit has been applied
  };
  const Case cases[] = {
      {"a tenth item is undone", nine, {'2'}, 10, 2, 0},
      {"a turning item too", nine, {'3'}, 10, 3, 0},
      {"Space with an item selected", nine, {VK_SHIFT}, 10, 2, 0},  // Shift first: tile 2, then Space
      {"replacing an item by an item keeps nine", nine, {'3'}, 0, 3, 3},
      {"a wall beside nine items stays", nine, {'1'}, 10, 1, 1},
      {"with ten already, Space of a wall is undone too", hand_made, {VK_SPACE}, 10, 1, 0},
      {"but a wall digit is not a placement", hand_made, {'1'}, 10, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    // The cursor moves onto row 0 at column x, then the keys act.
    const int dx = c.x - 10;
    std::vector<Step> steps = presses({VK_UP}, 10) + presses({dx < 0 ? VK_LEFT : VK_RIGHT}, dx < 0 ? -dx : dx);
    if (c.keys[0] == VK_SHIFT) steps = steps + presses({VK_SHIFT}) + presses({VK_SPACE});
    else steps = steps + presses(c.keys);
    const size_t placing = open_editor().size() + steps.size();
    int32_t during = -1, later = -1;
    int shown_pixel = -1, later_pixel = -1, want_shown = -2, want_after = -2;
    EditorScript script(h, open_editor() + steps + std::vector<Step>{{{}, 2}});
    h.write_file("usermap.dat", user_file_text({{1, c.stage}}));
    // The middle of the cell on the screen; the cursor's ring leaves it to the tile.
    auto middle = [&](GameHarness& run) { return run.host.frames.back().pixels[45 * 320 + 10 + 10 * c.x + 5]; };
    script.observe = [&](GameHarness& run) {
      if (script.begun == placing && during < 0) {
        during = stored(1, c.x, 0);
        shown_pixel = middle(run);  // the frame drawn in the pass of the placement
        platform::Surface* sheet = slot_surface(2);
        want_shown = pixel_of(sheet, 100 + 10 * c.shown + 5, 75);
        want_after = pixel_of(sheet, 100 + 10 * c.after + 5, 75);
      } else if (script.begun > placing && later < 0) {
        later = stored(1, c.x, 0);
        later_pixel = middle(run);
      }
    };
    h.run(2000);
    EXPECT_EQ(during, c.after);  // applied in the same pass, after drawing
    EXPECT_EQ(later, c.after);
    EXPECT_EQ(shown_pixel, want_shown);
    EXPECT_EQ(later_pixel, want_after);
  }
}

}  // namespace
