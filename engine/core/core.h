// What every engine module reads: the frame clock, the sine table, the display-memory log and
// the program's folder. The shell fills them; drawing, display, audio and play only read them.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int SINE_ENTRIES = 450;  // entry i + 90 is the cosine of i for i in 0..359

struct CoreGlobals {
  FILE* report_log = nullptr;           // the display-memory log; null when it could not be opened
  const char* report_log_name = nullptr;  // its file name, for the line that says it cannot be written
  double frame_time = 0;                // seconds of the last frame, at most 0.1
  double total_time = 0;                // sum of every frame_time since start
  int32_t sine_table[SINE_ENTRIES] = {};  // 360 sin(i degrees), truncated toward zero
};
extern CoreGlobals core;

// Tests: closes the log and puts everything back to its state at load.
void reset_core();
// Display and shell: one line of the display-memory log, handed to the system at once so that
// the log of a run that crashes is kept. A log that cannot be written (a full disk) is named
// once and closed.
void write_report_line(const char* text);
// Fills the sine table: entry i = trunc(360 sin(i * 6.28305307 / 360)).
void build_sine_table();
// Sound and screenshot paths: the program's folder with a trailing backslash (a static buffer).
const char* program_directory();
