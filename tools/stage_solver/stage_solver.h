// Stage files and their checks, for the stage tools. The rules the tools prove stages with,
// and the searches, are the engine's (engine/solver/), shared with the editor's verdict.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/solver/stage_rules.h"
#include "engine/solver/stage_search.h"

namespace stages {

enum class Format { automatic, game, user, source };

struct Diagnostic {
  int stage = 0;  // 1-based; 0 for the file as a whole
  int row = -1;   // inner-area row 0..19, -1 if none applies
  int col = -1;   // inner-area column 0..19
  int line = 0;   // line in the file, 0 if unknown
  std::string message;
  bool warning = false;  // a finding on a stage the programs still play; no verdict hangs on it
};

// "stage 3, row 4, column 7: ..." (with "line N" when known).
std::string format_diagnostic(const Diagnostic& d);

struct StageSet {
  Format format = Format::game;  // what was read (never automatic)
  bool user = false;             // a user set: 9 items at most, written with a trailer
  int edit_lock = 0;             // trailer number of a user file
  std::vector<Stage> stages;
};

// Reads any of the three forms; the number forms through the programs' own reader, so every
// stage is what the game or STAGE PLAY would play. Every finding is appended to `errors`:
// errors where the file is not what a program writes (a number missing or malformed, a bad
// source line), warnings on stages that play all the same. Returns true when no error was
// found; a file that cannot be read, a directory or an endless input is an error too.
bool read_stage_text(std::string_view text, Format format, std::string_view file_name,
                     StageSet& out, std::vector<Diagnostic>& errors);
bool read_stage_file(const std::string& path, Format format, StageSet& out,
                     std::vector<Diagnostic>& errors);

// Content checks of one stage (stage_findings, worded), all warnings: codes, start cell, turn
// counts, item count, and whether the piece can leave the area.
void check_stage(const Stage& s, int number, int max_items, std::vector<Diagnostic>& errors);
// `bytes` with every byte that is not printable ASCII (and the backslash) as \xNN.
std::string printable(std::string_view bytes);
bool has_errors(const std::vector<Diagnostic>& found);

std::string write_game_dat(const std::vector<Stage>& stages);
std::string write_user_dat(const std::vector<Stage>& stages, int edit_lock);
std::string write_source(const StageSet& set);

// The game's stage file (or, with `user`, a user stage file with `edit_lock`), through the
// engine's writer: beside the target, then renamed over it.
bool write_stage_dat(const std::string& path, const std::vector<Stage>& stages, bool user, int edit_lock);

}  // namespace stages
