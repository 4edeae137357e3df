#include "engine/shell/shell.h"

#include <cstdlib>
#include <ctime>

#include "engine/audio/audio.h"
#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/shell/input.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/places.h"

ShellGlobals shell;

namespace {
void close_log() {
  if (core.report_log) {
    std::fclose(core.report_log);
    core.report_log = nullptr;
  }
}

void shutdown_program(platform::WindowHandle window) {
  present_frame(1, 0);
  release_display();
  release_sound();
  free_font_record();
  music_shutdown();
  platform::destroy_window(window);
  close_log();
}
}  // namespace

void reset_shell() {
  const ShellSettings kept = shell.settings;
  shell = ShellGlobals{};
  shell.settings = kept;
}

void set_shell_settings(const ShellSettings& settings) { shell.settings = settings; }

void set_state_handlers(const StateHandler handlers[STATE_COUNT]) {
  for (int i = 0; i < STATE_COUNT; ++i) shell.settings.handlers[i] = handlers[i];
}

void dispatch_state() {
  if (shell.game_state >= 0 && shell.game_state < STATE_COUNT && shell.settings.handlers[shell.game_state])
    shell.settings.handlers[shell.game_state]();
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
      if (host().key_state(VK_F10) < 0) display.flip_mode = 1;
      return default_window_proc(window, message, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) post_message(window, WM_CLOSE, 0, 0);
      return 1;
    case WM_KEYUP:
      return 1;
    case WM_ACTIVATEAPP:
      if (wparam != 0 && display.ddraw_object) {
        restore_surfaces();
        load_pictures(shell.settings.pictures, shell.settings.picture_count);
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
  const ShellSettings& settings = shell.settings;
  if (!settle_installed_places(settings.data_name, settings.player_name, "pal.bmp", "data"))
    work_in_program_folder_if_data_is_there("pal.bmp", "data");
  // Like every file the program writes: a pipe, a link or a write-protected file there is
  // treated as the replacement treats it (the log is not a reason to stop).
  core.report_log_name = settings.log_name;
  core.report_log = start_log_file(settings.log_name);
  for (int& latch : input.key_latch) latch = 1;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    display.slot_present[slot] = 0;
    display.slots[slot] = nullptr;
  }
  build_sine_table();
  shell.main_window = create_window(settings.caption, window_proc);
  if (!init_display(shell.main_window, FRAME_WIDTH, FRAME_HEIGHT)) {
    std::fputs("Can't create DirectDraw Object\n", stderr);
    host().message_box("Can't create DirectDraw Object", "error");
    destroy_window(shell.main_window);
    close_log();
    return 0;
  }
  build_colour_tables("pal.bmp", "palfile.dat");
  alloc_font_record();
  load_pictures(settings.pictures, settings.picture_count);
  if (!init_sound()) std::fputs("no sound output: the program plays without sound\n", stderr);
  music_init();
  joystick_init();
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) shell.sound_effects[i] = load_sound(settings.sound_files[i], 1);

  shell.last_frame_start_ms = host().now_ms();
  const uint32_t frame_wait = 2000 / shell.frame_rate;
  for (;;) {
    shell.frame_start_ms = host().now_ms();
    joystick_poll();
    dispatch_state();
    // Measured from the previous frame's start: a light handler gives frames in pairs.
    host().wait_until_ms(shell.last_frame_start_ms + frame_wait);
    core.frame_time = (shell.frame_start_ms - shell.last_frame_start_ms) / 1000.0;
    shell.last_frame_start_ms = shell.frame_start_ms;
    shell.frame_count += 1;
    shell.fps_timer -= core.frame_time;
    if (shell.fps_timer < 0) {
      shell.fps_timer += 1.0;
      shell.frames_per_second = shell.frame_count;
      shell.frame_count = 0;
    }
    if (core.frame_time > 0.1) core.frame_time = 0.1;
    core.total_time += core.frame_time;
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
