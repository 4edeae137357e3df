#include "engine/shell/shell.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/audio/audio.h"
#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/shell/input.h"
#include "platform/host.h"
#include "platform/keys.h"

ShellGlobals shell;

namespace {
const char* const WINDOW_CAPTION = "Vextor Sports 3 (Created by Q.Z.ORBANE)";
const char* const SOUND_FILES[SOUND_EFFECT_COUNT] = {"data\\snd01.wav", "data\\snd02.wav", "data\\snd03.wav",
                                                     "data\\snd04.wav", "data\\snd05.wav", "data\\snd06.wav",
                                                     "data\\snd07.wav"};

void shutdown_program(platform::WindowHandle window) {
  present_frame(1, 0);
  release_display();
  release_sound();
  free_font_record();
  music_shutdown();
  platform::destroy_window(window);
  if (shell.report_log) {
    std::fclose(shell.report_log);
    shell.report_log = nullptr;
  }
}
}  // namespace

void reset_shell() {
  StateHandler kept[STATE_COUNT];
  for (int i = 0; i < STATE_COUNT; ++i) kept[i] = shell.handlers[i];
  shell = ShellGlobals{};
  for (int i = 0; i < STATE_COUNT; ++i) shell.handlers[i] = kept[i];
}

void set_state_handlers(const StateHandler handlers[STATE_COUNT]) {
  for (int i = 0; i < STATE_COUNT; ++i) shell.handlers[i] = handlers[i];
}

void build_sine_table() {
  for (int i = 0; i < 450; ++i) shell.sine_table[i] = static_cast<int32_t>(360.0 * std::sin(i * 6.28305307 / 360.0));
}

void dispatch_state() {
  if (shell.game_state >= 0 && shell.game_state < STATE_COUNT && shell.handlers[shell.game_state])
    shell.handlers[shell.game_state]();
}

void end_program(int exit_code) {
  shell.exit_code = exit_code;
  shell.game_state = STATE_ENDED;
  platform::post_message(shell.main_window, platform::WM_CLOSE, 0, 0);
}

intptr_t window_proc(platform::WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  using namespace platform;
  switch (message) {
    case WM_CREATE:
      std::srand(static_cast<unsigned>(std::time(nullptr)));
      if (host().key_state(VK_F10) < 0) shell.flip_mode = 1;
      return default_window_proc(window, message, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) post_message(window, WM_CLOSE, 0, 0);
      return 1;
    case WM_KEYUP:
      return 1;
    case WM_ACTIVATEAPP:
      if (wparam != 0 && display.ddraw_object) {
        restore_surfaces();
        load_all_pictures();
        return 1;
      }
      return default_window_proc(window, message, wparam, lparam);
    case WM_CLOSE:
      shutdown_program(window);
      return 1;
    case WM_DESTROY:
      post_quit_message(0);
      return 1;
    case MM_MCINOTIFY:
      if (wparam == MCI_NOTIFY_SUCCESSFUL && music.music_open) {
        char reply[32] = {};
        music_command("status midi mode", reply, sizeof reply);
        if (reply[0] == 's' && reply[1] == 't') music_on_end();
      }
      return default_window_proc(window, message, wparam, lparam);
    default:
      return default_window_proc(window, message, wparam, lparam);
  }
}

int app_main() {
  using namespace platform;
  shell.report_log = std::fopen("./report.txt", "w");
  for (int& latch : input.key_latch) latch = 1;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    display.slot_present[slot] = 0;
    display.slots[slot] = nullptr;
  }
  build_sine_table();
  shell.main_window = create_window(WINDOW_CAPTION, window_proc);
  if (!init_display(shell.main_window, FRAME_WIDTH, FRAME_HEIGHT)) {
    std::fputs("Can't create DirectDraw Object\n", stderr);
    host().message_box("Can't create DirectDraw Object", "error");
    destroy_window(shell.main_window);
    if (shell.report_log) {
      std::fclose(shell.report_log);
      shell.report_log = nullptr;
    }
    return 0;
  }
  build_colour_tables("pal.bmp", "palfile.dat");
  alloc_font_record();
  load_all_pictures();
  init_sound();
  music_init();
  joystick_init();
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) shell.sound_effects[i] = load_sound(SOUND_FILES[i], 1);

  shell.last_frame_start_ms = host().now_ms();
  const uint32_t frame_wait = 2000 / shell.frame_rate;
  for (;;) {
    shell.frame_start_ms = host().now_ms();
    joystick_poll();
    dispatch_state();
    // Measured from the previous frame's start: a light handler gives frames in pairs.
    host().wait_until_ms(shell.last_frame_start_ms + frame_wait);
    shell.frame_time = (shell.frame_start_ms - shell.last_frame_start_ms) / 1000.0;
    shell.last_frame_start_ms = shell.frame_start_ms;
    shell.frame_count += 1;
    shell.fps_timer -= shell.frame_time;
    if (shell.fps_timer < 0) {
      shell.fps_timer += 1.0;
      shell.frames_per_second = shell.frame_count;
      shell.frame_count = 0;
    }
    if (shell.frame_time > 0.1) shell.frame_time = 0.1;
    shell.total_time += shell.frame_time;
    host().cursor_position(&shell.mouse_x, &shell.mouse_y);
    music_poll();
    Message message;
    while (peek_message(&message)) {
      if (!get_message(&message)) return shell.exit_code;
      translate_message(&message);
      dispatch_message(&message);
    }
  }
}
