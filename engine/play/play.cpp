#include "engine/play/play.h"

#include <cstring>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/display/display.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "platform/keys.h"

PlayGlobals play;

namespace {
constexpr int TILE = 20;
constexpr int VIEW = 240;           // the view is (0, 0)-(240, 240)
constexpr int VIEW_CENTRE = 110;    // where the piece's tile sits in slot 1
constexpr int CANVAS_SLOT = 1, SHEET_SLOT = 2, FINAL_SLOT = 7;
constexpr double MOVE_SPEED = 120;  // pixels per second
constexpr double TURN_SPEED = 360;  // degrees per second

// Grid step of each direction code.
constexpr int DIRECTION_DX[4] = {0, 1, 0, -1};
constexpr int DIRECTION_DY[4] = {1, 0, -1, 0};

enum Effect { SOUND_ITEM = 1, SOUND_TURN_ITEM = 2, SOUND_CLEAR = 3, SOUND_MISS = 4, SOUND_TURN = 5, SOUND_GIVE_UP = 6 };

int overlay_slot() { return world.light ? 5 : 4; }
int side_index() { return world.side < 0 ? 0 : 2; }

// Codes the sheet has no tile for are drawn as a wall, which is how they behave.
int tile_picture(int32_t code) { return code >= 0 && code < TILE_CODES ? code : TILE_WALL; }

// Tiles (x - r..x + r, y - r..y + r) around the piece into the canvas, the piece's tile at
// (110, 110) moved by (shift_x, shift_y).
void compose_tiles(int r, int shift_x, int shift_y) {
  for (int i = world.piece_x - r; i <= world.piece_x + r; ++i)
    for (int j = world.piece_y - r; j <= world.piece_y + r; ++j) {
      const int n = tile_picture(cell_code(i, j));
      slot_blit_opaque(CANVAS_SLOT, VIEW_CENTRE + TILE * (i - world.piece_x) + shift_x,
                       VIEW_CENTRE + TILE * (j - world.piece_y) + shift_y, SHEET_SLOT, TILE * n, 0, TILE * n + TILE, TILE);
    }
}

void draw_piece() {
  const int left = 50 + 30 * world.side + 20 * world.anim_frame;
  blit_keyed(110, 112, SHEET_SLOT, left, 40, left + 20, 60);
}

void draw_view(int angle) {
  blit_rotated(0, 0, VIEW, VIEW, angle, CANVAS_SLOT, 0, 0, VIEW, VIEW, -1);
  blit_keyed(0, 0, overlay_slot(), 0, 0, VIEW, VIEW);
}

// The counts 1..10 have a picture; higher counts show the 10. A turn allowance of 10 is never
// used up, and its picture is the infinity sign.
void draw_count(int x, int y, int32_t n) {
  if (n > 10) n = 10;
  blit_keyed(x, y, SHEET_SLOT, 20 * n - 20, 20, 20 * n, 40);
}

// Items are counted down, so 10 and more show a plain "10" of their own.
void draw_item_count(int x, int y, int32_t n) {
  if (n >= 10) blit_keyed(x, y, SHEET_SLOT, 140, 100, 160, 120);
  else draw_count(x, y, n);
}

void draw_side_panel() {
  fill_rect(260, 60, 305, 150, 0);
  for (int k = 0; k < 3; ++k) {
    if (world.turns_left[k] <= 0) continue;
    blit_keyed(260, 60 + 20 * k, SHEET_SLOT, 120 + 20 * k, 40, 140 + 20 * k, 60);
    draw_count(285, 60 + 20 * k, world.turns_left[k]);
  }
  if (world.items_left > 0) {
    blit_keyed(260, 130, SHEET_SLOT, 180, 40, 200, 60);
    draw_item_count(285, 130, world.items_left);
  }
}

void draw_minimap() {
  for (int i = 0; i < INNER_SIZE; ++i)
    for (int j = 0; j < INNER_SIZE; ++j) {
      const int n = tile_picture(cell_code(INNER_FIRST + i, INNER_FIRST + j));
      blit_opaque(240 + 4 * i, 160 + 4 * j, SHEET_SLOT, 80 + 4 * n, 60, 84 + 4 * n, 64);
    }
  const int o = world.orientation & 3;
  blit_keyed(200 + 4 * world.piece_x, 120 + 4 * world.piece_y, SHEET_SLOT, 120 + 4 * o, 60, 124 + 4 * o, 64);
}

// Four darkening steps with a picture over the view, then four without.
void flash_view(int x, int y, int left, int top, int right, int bottom) {
  for (int k = 0; k < 4; ++k) {
    blend_rect(0, 0, VIEW, VIEW, 0);
    blit_keyed(x, y, SHEET_SLOT, left, top, right, bottom);
    present_frame(0, 0);
    wait_seconds(0.4);
  }
  for (int k = 0; k < 4; ++k) {
    blend_rect(0, 0, VIEW, VIEW, 0);
    present_frame(0, 0);
    wait_seconds(0.2);
  }
}

bool play_ended() { return shell.game_state == STATE_ENDED; }

int key_taken(int joystick_button, int virtual_key) {
  const bool button = input.joy_buttons[joystick_button] == 1 && joystick_button != play.held_menu_button;
  return button || key_is_down(virtual_key);
}
}  // namespace

void reset_play() { play = PlayGlobals{}; }

void set_play_hooks(const PlayHooks& hooks) { play.hooks = hooks; }

void ignore_button_until_released(int button) { play.held_menu_button = button; }

void play_effect(int n) {
  if (world.sound_off || n < 1 || n > SOUND_EFFECT_COUNT) return;
  play_sound(shell.sound_effects[n - 1], -1);
}

namespace {
RestingScreen resting_now() {
  RestingScreen r{};
  std::memcpy(r.grid, world.stage_grid, sizeof r.grid);
  r.piece_x = world.piece_x, r.piece_y = world.piece_y, r.orientation = world.orientation;
  r.side = world.side, r.anim_frame = world.anim_frame, r.light = world.light;
  std::memcpy(r.turns_left, world.turns_left, sizeof r.turns_left);
  r.items_left = world.items_left, r.stage_number = world.stage_number;
  r.back_writes = platform::surface_writes(display.back_buffer);
  r.sheet_writes = platform::surface_writes(slot_surface(SHEET_SLOT));
  r.overlay_writes = platform::surface_writes(slot_surface(overlay_slot()));
  return r;
}
}  // namespace

void draw_play_screen() {
  // At rest the same screen comes a hundred times a second: the present alone shows it again.
  const RestingScreen now = resting_now();
  if (play.resting_drawn && display.draw_target < 0 && now == play.resting) {
    present_frame(0, 0);
    return;
  }
  compose_tiles(6, 0, 0);
  draw_view(world.view_angle[world.orientation & 3]);
  draw_piece();
  draw_side_panel();
  draw_minimap();
  draw_text_fmt(258, 44, "STAGE %d", world.stage_number);
  present_frame(0, 0);
  play.resting = now;
  play.resting.back_writes = platform::surface_writes(display.back_buffer);
  play.resting_drawn = display.draw_target < 0;
}

void update_play() {
  if (play.held_menu_button != 0 && input.joy_buttons[play.held_menu_button] != 1) play.held_menu_button = 0;

  // Turns, taken only at rest and with allowance left; a later key overrides an earlier one.
  world.action_code = 0;
  static const int turn_button[3] = {2, 4, 3};
  static const int turn_key[3] = {'C', 'X', 'Z'};
  for (int k = 0; k < 3; ++k)
    if (world.pending_action == PENDING_NONE && world.turns_left[k] > 0 && key_taken(turn_button[k], turn_key[k]))
      world.action_code = k + 1;
  if (world.action_code != 0) {
    int32_t& left = world.turns_left[world.action_code - 1];
    if (left < UNLIMITED_TURNS) --left;
    shell.game_state = STATE_TURNING;
    world.pending_action = PENDING_TURNED;
  }

  // Sideways steps, right winning over left.
  bool sideways = false;
  if (key_down(KEY_LEFT) && world.pending_action == PENDING_NONE) {
    world.side = -1;
    sideways = true;
  }
  if (key_down(KEY_RIGHT) && world.pending_action == PENDING_NONE) {
    world.side = 1;
    sideways = true;
  }
  if (sideways) {
    const int o = world.orientation & 3, s = side_index();
    const int dx = world.step_dx[o][s], dy = world.step_dy[o][s];
    world.action_code = world.direction_code[dx + 1][dy + 1];
    if (!move_refused(world.piece_x + dx, world.piece_y + dy, world.action_code)) {
      shell.game_state = STATE_MOVING;
      world.pending_action = PENDING_MOVED;
    }
  }

  // After a move or a turn: the cell entered, then the fall goes on while it can.
  if (shell.game_state == STATE_PLAY) {
    if (world.pending_action == PENDING_MOVED) {
      enter_cell();
      if (play_ended()) return;
    }
    if (world.pending_action == PENDING_MOVED || world.pending_action == PENDING_TURNED) {
      world.pending_action = PENDING_NONE;
      const int o = world.orientation & 3;
      world.action_code = o;
      if (!move_refused(world.piece_x + world.step_dx[o][1], world.piece_y + world.step_dy[o][1], o)) {
        shell.game_state = STATE_MOVING;
        world.pending_action = PENDING_MOVED;
      }
    }
    draw_play_screen();
  }

  // Standing on a hazard loses even without moving; Q (or button 1) gives up.
  if (is_hazard(cell_code(world.piece_x, world.piece_y))) {
    play_effect(SOUND_MISS);
    miss_sequence();
  }
  if (key_taken(1, 'Q')) {
    play_effect(SOUND_GIVE_UP);
    miss_sequence();
  }
}

void enter_cell() {
  const int x = world.piece_x, y = world.piece_y;
  const int32_t code = cell_code(x, y);
  if (code == TILE_ITEM) {
    world.items_left -= 1;
    set_cell(x, y, TILE_EMPTY);
    if (world.items_left > 0) play_effect(SOUND_ITEM);
  }
  if (code == TILE_TURN_ITEM) {
    world.items_left -= 1;
    turn_hazards(2);
    set_cell(x, y, TILE_EMPTY);
    if (world.items_left > 0) play_effect(SOUND_TURN_ITEM);
  }
  if (world.items_left < 1) {
    // The clear loads the next stage (or ends the program): the switch test below is for this one.
    stage_clear_sequence();
    return;
  }
  if (cell_code(x, y) == TILE_SWITCH) {
    turn_hazards(1);
    set_cell(x, y, TILE_EMPTY);
    play_effect(SOUND_ITEM);
  }
}

void update_move() {
  const int d = world.action_code & 3;
  const int o = world.orientation & 3;
  const int s = d == o ? 1 : side_index();
  const int step_x = world.step_dx[o][s], step_y = world.step_dy[o][s];
  const int p = static_cast<int>(world.anim_progress);

  if (world.light == 0) {
    compose_tiles(7, -p * DIRECTION_DX[d], -p * DIRECTION_DY[d]);
    draw_view(world.view_angle[o]);
  } else {
    const int sx = 20 + p * DIRECTION_DX[d], sy = 20 + p * DIRECTION_DY[d];
    blit_rotated(20, 20, 220, 220, world.view_angle[o], CANVAS_SLOT, sx, sy, sx + 200, sy + 200, -1);
    blit_keyed(20, 20, overlay_slot(), 20, 20, 220, 220);
  }

  world.anim_frame = ((p / 5) % 4) - 1;
  if (d == o || world.anim_frame == 2) world.anim_frame = 0;
  draw_piece();
  present_frame(0, 0);

  const double step = core.frame_time * MOVE_SPEED;
  world.anim_progress += step;
  if (world.anim_progress + step >= TILE) {
    world.anim_frame = 0;
    world.anim_progress = 0;
    world.piece_x += step_x;
    world.piece_y += step_y;
    shell.game_state = STATE_PLAY;
  }

  if (world.anim_progress > 4 && is_hazard(cell_code(world.piece_x + step_x, world.piece_y + step_y))) {
    play_effect(SOUND_MISS);
    miss_sequence();
  }
}

void update_turn() {
  const int a = world.action_code;
  const int o = world.orientation & 3;
  const int p = static_cast<int>(world.anim_progress);
  int angle = a == 3 ? world.view_angle[o] + p : world.view_angle[o] - p;
  angle = ((angle % 360) + 360) % 360;
  draw_view(angle);
  draw_piece();
  present_frame(0, 0);

  const double step = core.frame_time * TURN_SPEED;
  world.anim_progress += step;
  // The tick is compared in 18-degree units but stored in 10-degree ones, as the sound has always done.
  if (!world.sound_off && static_cast<int32_t>(world.anim_progress / 18) != play.turn_tick) {
    play_effect(SOUND_TURN);
    play.turn_tick = static_cast<int32_t>(world.anim_progress / 10);
  }
  if (a == 2) {
    if (world.anim_progress + step >= 180) {
      world.anim_progress = 0;
      world.orientation = (o + 2) % 4;
      shell.game_state = STATE_PLAY;
    }
  } else if (world.anim_progress + step >= 90) {
    world.anim_progress = 0;
    world.orientation = (o + a) % 4;
    shell.game_state = STATE_PLAY;
  }
}

void miss_sequence() {
  flash_view(60, 100, 0, 140, 120, 180);
  shell.game_state = STATE_PLAY;
  load_stage(world.stage_number);
}

void draw_final_picture_full() { blit_opaque(0, 0, FINAL_SLOT, 0, 0, 320, 240); }

void draw_final_picture_banner() {
  clear_screen();
  blit_opaque(0, 80, FINAL_SLOT, 0, 0, 320, 80);
}

void wait_for_start_button() {
  for (;;) {
    joystick_poll();
    if (input.joy_buttons[1] == 1 || key_is_down(platform::VK_SPACE) || key_is_down(platform::VK_ESCAPE)) return;
    wait_seconds(0.01);
  }
}

void stage_clear_sequence() {
  draw_play_screen();
  play_effect(SOUND_CLEAR);
  flash_view(50, 100, 0, 100, 140, 140);
  shell.game_state = STATE_PLAY;
  world.stage_number += 1;
  if (world.stage_number > world.stage_count) {
    if (play.hooks.draw_final_picture) play.hooks.draw_final_picture();
    else draw_final_picture_full();
    present_frame(0, 0);
    wait_for_start_button();
    end_program(1);
    return;
  }
  if (play.hooks.stage_cleared) play.hooks.stage_cleared();
  load_stage(world.stage_number);
}
