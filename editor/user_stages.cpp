#include <cstdio>

#include "editor/editor.h"
#include "engine/world/stage_file.h"
#include "platform/files.h"

namespace {
const char* const USER_STAGE_FILE = "usermap.dat";
constexpr int32_t LOCK_READ = EDITOR_STAGES * STAGE_RECORD_NUMBERS;  // the reads before the edit lock's

// Where each number of the last read began.
size_t read_offsets[LOCK_READ + 1];

// The trailer line after the edit lock at `offset` is where the author names themselves; it is
// kept (up to its line end, without the white space after the lock) so that saving does not
// put the blank sentence back over the name.
void keep_trailer_text(size_t offset) {
  FILE* file = platform::open_file(USER_STAGE_FILE, "rt");
  if (!file) return;
  char* text = editor.trailer_text;
  size_t length = 0;
  if (offset <= STAGE_FILE_LIMIT && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
    int c = std::fgetc(file);
    if (c == '-' || c == '+') c = std::fgetc(file);
    while (c >= '0' && c <= '9') c = std::fgetc(file);
    while (c == ' ' || c == '\t') c = std::fgetc(file);
    while (c != EOF && c != '\n' && c != '\r' && c != '\0' && length + 1 < sizeof editor.trailer_text) {
      text[length++] = static_cast<char>(c);
      c = std::fgetc(file);
    }
  }
  text[length] = '\0';
  std::fclose(file);
}
}  // namespace

int read_user_stages(int32_t fill) {
  editor.trailer_text[0] = '\0';
  FILE* probe = platform::open_file(USER_STAGE_FILE, "rt");
  if (!probe) {
    platform::report_unreadable(USER_STAGE_FILE, nullptr);
    return 0;
  }
  // A folder of that name opens but cannot be read: that is said as such (the report gives the
  // system's reason), not as a file without numbers.
  const bool read_error = std::fgetc(probe) == EOF && std::ferror(probe);
  std::fclose(probe);
  if (read_error) {
    platform::report_unreadable(USER_STAGE_FILE, nullptr);
    return 0;
  }
  StageReadReport report;
  report.offsets = read_offsets;
  report.offset_capacity = LOCK_READ + 1;
  read_stage_numbers_from_file(USER_STAGE_FILE, stage_store_tables(), EDITOR_STAGES, fill, &editor.edit_lock, &report);
  if (report.numbers == 0) {
    // Empty or not text of numbers at all: as good as no file, so nothing of it is played.
    std::fprintf(stderr, "%s holds no stages\n", platform::message_name(USER_STAGE_FILE).c_str());
    return 0;
  }
  if (report.lock_read) keep_trailer_text(read_offsets[LOCK_READ]);
  // A file that ends early is no failure: what it does not hold keeps its value. The user is
  // told, since a damaged stage would otherwise look like one made that way. A file without
  // the trailer (the edit lock) is whole.
  if (report.first_failed >= 0 && report.first_failed < LOCK_READ)
    std::fprintf(stderr, "%s is cut short or damaged at byte %zu: stages %d to %d are not whole\n",
                 platform::message_name(USER_STAGE_FILE).c_str(), report.failed_at,
                 1 + report.first_failed / STAGE_RECORD_NUMBERS, EDITOR_STAGES);
  return 1;
}

// A failure names the file on standard error (the file replacement does that).
int write_user_stages() { return write_user_stage_file(USER_STAGE_FILE, editor.edit_lock, editor.trailer_text); }
