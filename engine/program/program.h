// Everything a program on the engine chooses: what start-up loads and shows (the shell's
// settings: caption, log, sounds, pictures, state handlers), how many stages it holds and what
// play does at its ends. The game and the editor differ only in these and their front ends.
#pragma once
#include <cstdint>

#include "engine/play/play.h"
#include "engine/shell/shell.h"

struct ProgramSettings {
  ShellSettings shell;              // start-up and the dispatch table
  int32_t stage_count = 0;          // stages 1..stage_count are played in order
  PlayHooks play_hooks;             // after a cleared stage, the closing picture
};

// Programs (and the harness), before app_main: hands every setting to the module that uses it.
void install_program(const ProgramSettings& settings);
