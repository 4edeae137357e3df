#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "engine/world/stage_file.h"
#include "platform/files.h"

namespace {
const char* const USER_STAGE_FILE = "usermap.dat";
}  // namespace

int read_user_stages(int32_t fill) {
  FILE* probe = platform::open_file(USER_STAGE_FILE, "rt");
  if (!probe) {
    platform::report_unreadable(USER_STAGE_FILE, nullptr);
    return 0;
  }
  // A folder of that name opens but cannot be read: that is said as such, not as a file
  // without numbers.
  errno = 0;
  const bool read_error = std::fgetc(probe) == EOF && std::ferror(probe);
  const int reason = errno ? errno : EIO;
  std::fclose(probe);
  if (read_error) {
    platform::report_unreadable(USER_STAGE_FILE, std::strerror(reason));
    return 0;
  }
  StageReadReport report;
  read_stage_numbers_from_file(USER_STAGE_FILE, stage_store_tables(), EDITOR_STAGES, fill, &editor.edit_lock, &report);
  if (report.numbers == 0) {
    // Empty or not text of numbers at all: as good as no file, so nothing of it is played.
    std::fprintf(stderr, "%s holds no stages\n", USER_STAGE_FILE);
    return 0;
  }
  // A file that ends early is no failure: what it does not hold keeps its value. The user is
  // told, since a damaged stage would otherwise look like one made that way. A file without
  // the trailer (the edit lock) is whole.
  const int32_t record_numbers = EDITOR_STAGES * STAGE_RECORD_NUMBERS;
  if (report.first_failed >= 0 && report.first_failed < record_numbers)
    std::fprintf(stderr, "%s is cut short or damaged at byte %zu: stages %d to %d are not whole\n", USER_STAGE_FILE,
                 report.failed_at, 1 + report.first_failed / STAGE_RECORD_NUMBERS, EDITOR_STAGES);
  return 1;
}

// A failure names the file on standard error (the file replacement does that).
int write_user_stages() { return write_user_stage_file(USER_STAGE_FILE, editor.edit_lock); }
