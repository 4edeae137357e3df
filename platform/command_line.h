// The command line: the engine's programs read none, so only --help and --version are answered,
// before anything opens; and the name the desktop knows a program's window by.
#pragma once

namespace platform {

// What a program says about itself in its answers.
struct ProgramAbout {
  const char* name;     // the program's file name, first word of both answers
  const char* usage;    // the words after the name on the help's first line
  const char* summary;  // one line: what the program is
  const char* details;  // further lines of the help (keys, options), each ending in a newline
};

// main(), first of all: when the command line holds --help or --version (the first of them
// counts), prints the answer on standard output and returns the exit status (0; 1 when it could
// not be written). -1 when neither is there: the program starts, every other word untouched.
int answer_help_or_version(int argc, char** argv, const ProgramAbout& about);

// The version of the programs, such as "1.0.0".
const char* program_version();

// main(), before the window opens: names the window's class (X11) and application id (Wayland)
// after `name`, as the program's menu entry expects; a value already in the environment stays.
void name_window_class(const char* name);

}  // namespace platform
