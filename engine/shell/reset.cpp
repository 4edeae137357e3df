#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/messages.h"
#include "platform/places.h"
#include "platform/sound/midi_commands.h"

void reset_engine() {
  if (core.report_log) std::fclose(core.report_log);
  core.report_log = nullptr;  // the releases below log into it when it is open
  release_display();
  platform::device_release();
  reset_sound();
  platform::midi_reset();
  music_init();
  free_font_record();
  reset_draw();
  reset_draw_target();
  platform::reset_messages();
  platform::reset_places();
  reset_shell();
  reset_core();
  reset_input();
  reset_display();
  reset_colour_tables();
}
