#include <cstdio>

#include "editor/editor.h"
#include "editor/verdict.h"
#include "engine/display/display.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/play/play.h"
#include "engine/play/title.h"
#include "engine/program/program.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "platform/files.h"
#include "platform/keys.h"

EditorGlobals editor;

namespace {
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000, RED = 0x0000FF;

// Without a file: ten of F3's new stages, the whole grid of each empty as a read with fill 0
// would leave it, and no lock.
void new_stages() {
  for (int s = 1; s <= EDITOR_STAGES; ++s) {
    for (auto& column : world.stage_store[s])
      for (int32_t& code : column) code = TILE_EMPTY;
    new_stage(s);
  }
  editor.edit_lock = 0;
}

void start_play() {
  // Cells outside the editable area become walls, so no stage lets the piece out.
  if (!read_user_stages(TILE_WALL)) {  // nothing to play: the menu stays and says so
    editor.menu_refusal = MENU_REFUSED_NO_STAGES;
    return;
  }
  world.stage_number = 1;
  load_stage(1);
  shell.game_state = STATE_PLAY;
  ignore_button_until_released(2);  // the pad button that picks a menu line is also C
}

void start_editing() {
  // Without a file the editor opens ten new stages, so that F6 creates one.
  if (!read_user_stages(TILE_EMPTY)) new_stages();
  editor.editor_cursor_x = editor.editor_cursor_y = 20;
  editor.selected_tile = 1;
  editor.save_failed = editor.retry_held = 0;
  clear_screen();
  wait_seconds(0.2);
  world.stage_number = 1;
  if (editor.edit_lock == 0) {
    shell.game_state = STATE_EDITING;
    editor.space_held_over = 1;
    return;
  }
  // The screen only goes blank and the menu comes back, so the reason is given here.
  editor.menu_refusal = MENU_REFUSED_LOCKED;
  std::fprintf(stderr, "%s is locked against editing: its last number is %d, not 0\n",
               platform::message_name("usermap.dat").c_str(), editor.edit_lock);
}
}  // namespace

void reset_editor_front() {
  editor = EditorGlobals{};
  reset_verdict();
}

void install_editor() {
  ProgramSettings settings;
  const StateHandler handlers[STATE_COUNT] = {editor_setup, update_play, editor_menu, update_turn, update_move, edit_stage};
  for (int s = 0; s < STATE_COUNT; ++s) settings.shell.handlers[s] = handlers[s];
  settings.shell.player_name = "zolbrook";
  settings.stage_count = EDITOR_STAGES;
  settings.play_hooks.draw_final_picture = draw_final_picture_banner;
  install_program(settings);
}

void editor_setup() {
  init_rule_tables();
  shell.game_state = STATE_MENU;
  title_transition();
  editor.menu_selection = EDITOR_MENU_PLAY;
}

void editor_menu() {
  // Taken first on every frame, so that the latch of Space follows the key.
  const int32_t space = key_edge(platform::VK_SPACE, 2);
  if (key_down(KEY_DOWN)) {
    editor.menu_refusal = MENU_REFUSED_NONE;
    editor.menu_selection = editor.menu_selection >= EDITOR_MENU_EDIT ? EDITOR_MENU_PLAY : editor.menu_selection + 1;
    draw_editor_menu();
    wait_seconds(0.2);
  }
  if (key_down(KEY_UP)) {
    editor.menu_refusal = MENU_REFUSED_NONE;
    editor.menu_selection = editor.menu_selection <= EDITOR_MENU_PLAY ? EDITOR_MENU_EDIT : editor.menu_selection - 1;
    draw_editor_menu();
    wait_seconds(0.2);
  }
  if (space / 10 == 1) {
    editor.menu_refusal = MENU_REFUSED_NONE;
    if (editor.menu_selection == EDITOR_MENU_PLAY) start_play();
    else if (editor.menu_selection == EDITOR_MENU_EDIT) start_editing();
  }
  if (shell.game_state == STATE_MENU) draw_editor_menu();
}

void draw_editor_menu() {
  blit_keyed(0, 30, 6, 0, 0, 320, 80);
  begin_text(12);
  set_text_colors(WHITE, BLACK, 0);
  text_out(120, 150, "STAGE PLAY");
  text_out(120, 170, "STAGE EDIT");
  text_out(150, 100, "StageEditor + Player");
  // Standard error has said why; this is where the user is looking.
  if (editor.menu_refusal != MENU_REFUSED_NONE) {
    set_text_colors(RED, BLACK, 0);
    text_out(120, 200, editor.menu_refusal == MENU_REFUSED_LOCKED ? "LOCKED AGAINST EDITING" : "NO STAGES TO PLAY");
  }
  end_text();
  blit_keyed(105, 151 + 20 * editor.menu_selection, 2, 190, 60, 200, 70);
  present_frame(1, 0);
}
