#include <cerrno>
#include <cmath>
#include <cstdio>

#include "engine/display/display.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/play/play.h"
#include "engine/play/title.h"
#include "engine/program/program.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "engine/world/stage_file.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "platform/files.h"
#include "platform/keys.h"

GameFrontGlobals game_front;

namespace {
const char* const STAGE_FILE = "data\\stage.dat";
const char* const SAVE_FILE = "data\\save.dat";

// A stage the stage file did not hold whole is never played: an empty one would be cleared by
// every step, and each clear would write the save file.
bool stage_was_read(int32_t n) {
  if (n >= 1 && n <= game_front.stages_read) return true;
  std::fprintf(stderr, "stage %d is not in %s: there is nothing to play\n", n,
               platform::message_name(STAGE_FILE).c_str());
  return false;
}

// After a clear the save holds the next stage; when the file did not hold that one, back to
// the menu.
void save_after_clear() {
  write_save();
  if (stage_was_read(world.stage_number)) return;
  clear_screen();
  shell.game_state = STATE_MENU;
}

void start_stage(int32_t n) {
  if (!stage_was_read(n)) return;
  world.stage_number = n;
  load_stage(n);
  shell.game_state = STATE_PLAY;
  ignore_button_until_released(2);  // the pad button that picks a menu line is also C
}

// The number of stages the stage file holds whole, from the first. The reader only says
// whether every number it was asked for was there, so a file that stops early is read again
// for fewer stages (the same numbers go to the same stages).
int32_t read_game_stages() {
  if (read_stage_file(STAGE_FILE, GAME_STAGES, 0, nullptr)) return GAME_STAGES;
  int32_t whole = 0, cut = GAME_STAGES;  // stage `cut` is known not to be whole
  while (cut - whole > 1) {
    const int32_t middle = (whole + cut) / 2;
    if (read_stage_file(STAGE_FILE, middle, 0, nullptr)) whole = middle;
    else cut = middle;
  }
  char what[96];
  if (whole == 0) std::snprintf(what, sizeof what, "no stage in it is whole; none is played");
  else std::snprintf(what, sizeof what, "only stages 1 to %d are whole; no other is played", whole);
  platform::report_unreadable(STAGE_FILE, what);
  return whole;
}
}  // namespace

void reset_game_front() { game_front = GameFrontGlobals{}; }

void install_game() {
  ProgramSettings settings;
  const StateHandler handlers[STATE_COUNT] = {game_setup, update_play, game_menu, update_turn, update_move, nullptr};
  for (int s = 0; s < STATE_COUNT; ++s) settings.shell.handlers[s] = handlers[s];
  settings.stage_count = GAME_STAGES;
  settings.play_hooks.stage_cleared = save_after_clear;
  settings.play_hooks.draw_final_picture = draw_final_picture_full;
  install_program(settings);
}

int32_t check_value(int32_t s) {
  const double angle = static_cast<double>(int64_t{69} * s - 69);
  return static_cast<int32_t>(std::sin(angle) * 20 + 20);
}

int write_save() {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%d %d", world.stage_number, check_value(world.stage_number));
  return platform::replace_file(SAVE_FILE, text, static_cast<size_t>(length));
}

int32_t saved_stage() {
  errno = 0;
  FILE* f = platform::open_file(SAVE_FILE, "rt");
  if (!f) {
    // No file is no progress yet; one that is there but cannot be opened is the player's to hear of.
    if (errno != ENOENT) platform::report_unreadable(SAVE_FILE, nullptr);
    return 1;
  }
  int32_t s = 0, c = 0;
  const int read = read_number(f, &s) && read_number(f, &c);
  std::fclose(f);
  if (!read || s < 1 || s > world.stage_count || s > MAX_STAGES || c != check_value(s)) {
    platform::report_unreadable(SAVE_FILE, "it holds no saved stage; CONTINUE starts at stage 1");
    return 1;
  }
  return s;
}

void game_setup() {
  init_rule_tables();
  shell.game_state = STATE_MENU;
  title_transition();
  game_front.stages_read = read_game_stages();
  game_front.menu_cursor = MENU_START;
}

void game_menu() {
  const int32_t space = key_edge(platform::VK_SPACE, 2);
  if (key_down(KEY_DOWN)) {
    game_front.menu_cursor = game_front.menu_cursor >= MENU_LIGHT ? MENU_START : game_front.menu_cursor + 1;
    draw_game_menu();
    wait_seconds(0.2);
  }
  if (key_down(KEY_UP)) {
    game_front.menu_cursor = game_front.menu_cursor <= MENU_START ? MENU_LIGHT : game_front.menu_cursor - 1;
    draw_game_menu();
    wait_seconds(0.2);
  }
  if (space / 10 == 1) {
    switch (game_front.menu_cursor) {
      case MENU_START: start_stage(1); break;
      case MENU_CONTINUE: start_stage(saved_stage()); break;
      case MENU_SOUND: world.sound_off = 1 - world.sound_off; break;
      case MENU_LIGHT: world.light = 1 - world.light; break;
      default: break;
    }
  }
  if (shell.game_state == STATE_MENU) draw_game_menu();
}

void draw_game_menu() {
  blit_keyed(0, 30, 6, 0, 0, 320, 80);
  begin_text(12);
  set_text_colors(0xFFFFFF, 0x000000, 0);
  text_out(120, 130, "START");
  text_out(120, 150, "CONTINUE");
  text_out(120, 170, "SOUND");
  text_out(120, 190, "LIGHT");
  set_text_colors(0x00FFFF, 0x000000, 0);
  text_out(170, 170, world.sound_off ? "OFF" : "ON");
  text_out(170, 190, world.light ? "5" : "6");
  if (game_front.stages_read == 0) text_out(120, 215, "NO STAGES TO PLAY");  // why START does nothing
  end_text();
  blit_keyed(105, 20 * game_front.menu_cursor + 131, 2, 190, 60, 200, 70);
  present_frame(1, 0);
}
