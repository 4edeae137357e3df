#include "engine/core/core.h"

#include <cmath>

#include "platform/files.h"

CoreGlobals core;

void reset_core() {
  if (core.report_log) std::fclose(core.report_log);
  core = CoreGlobals{};
}

void write_report_line(const char* text) {
  if (!core.report_log || platform::write_log_line(core.report_log, core.report_log_name, text)) return;
  std::fclose(core.report_log);
  core.report_log = nullptr;
}

void build_sine_table() {
  // The turn is 6.28305307, a little short of 2 pi: the table's values depend on it.
  for (int i = 0; i < SINE_ENTRIES; ++i) core.sine_table[i] = static_cast<int32_t>(360.0 * std::sin(i * 6.28305307 / 360.0));
}

const char* program_directory() {
  static char buffer[256];
  return platform::program_folder(buffer, sizeof buffer);
}
