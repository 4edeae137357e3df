#include "engine/program/program.h"

#include "engine/world/world.h"

void install_program(const ProgramSettings& settings) {
  set_shell_settings(settings.shell);
  set_play_hooks(settings.play_hooks);
  world.stage_count = settings.stage_count < 1 || settings.stage_count > MAX_STAGES ? MAX_STAGES : settings.stage_count;
}
