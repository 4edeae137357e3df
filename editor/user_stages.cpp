#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editor.h"
#include "engine/world/stage_file.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace {
const char* const USER_STAGE_FILE = "usermap.dat";
constexpr int32_t LOCK_READ = EDITOR_STAGES * STAGE_RECORD_NUMBERS;  // the reads before the edit lock's

// Where each number of the last read began.
size_t read_offsets[LOCK_READ + 1];

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The trailer line after the edit lock at `offset` is where the author names themselves; it is
// kept (up to its line end, without the white space after the lock) so that saving does not
// put the blank sentence back over the name. False when the file holds more than is kept:
// words longer than the editor keeps (cut after a whole character), or anything but white
// space after their line.
bool keep_trailer_text(size_t offset) {
  FILE* file = platform::open_file(USER_STAGE_FILE, "rt");
  if (!file) return false;
  // One byte more than is kept, to see whether the last one kept begins a character it cuts.
  static char line[TRAILER_TEXT_CAPACITY];
  size_t length = 0, position = offset;
  bool longer = false, more = false;
  auto next = [&] {
    if (position >= STAGE_FILE_LIMIT) return EOF;
    const int c = std::fgetc(file);
    if (c != EOF) ++position;
    return c;
  };
  if (offset <= STAGE_FILE_LIMIT && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
    int c = next();
    if (c == '-' || c == '+') c = next();
    while (c >= '0' && c <= '9') c = next();
    while (c == ' ' || c == '\t') c = next();
    for (; c != EOF && c != '\n' && c != '\r' && c != '\0'; c = next()) {
      if (length < sizeof line) line[length++] = static_cast<char>(c);
      else longer = true;
    }
    while (is_space(c)) c = next();
    // A file that goes on beyond what is read is not read whole either.
    more = c != EOF || (position >= STAGE_FILE_LIMIT && std::fgetc(file) != EOF);
  }
  std::fclose(file);
  longer = longer || length == sizeof line;
  const size_t kept = longer ? platform::cp932_prefix(line, length, sizeof editor.trailer_text - 1) : length;
  std::memcpy(editor.trailer_text, line, kept);
  editor.trailer_text[kept] = '\0';
  if (longer)
    std::fprintf(
        stderr,
        "%s: the words after its last number are longer than the editor keeps; it keeps their first %zu bytes\n",
        platform::message_name(USER_STAGE_FILE).c_str(), kept);
  if (more)
    std::fprintf(stderr, "%s holds more after the words of its last line than the editor keeps\n",
                 platform::message_name(USER_STAGE_FILE).c_str());
  return !longer && !more;
}
}  // namespace

int read_user_stages(int32_t fill) {
  editor.trailer_text[0] = '\0';
  editor.old_file = OLD_FILE_WHOLE;
  FILE* probe = platform::open_file(USER_STAGE_FILE, "rt");
  if (!probe) {
    // Without anything of that name there is nothing to keep; anything else (a folder, a pipe,
    // a file we may not read) is somebody's and stays.
    if (errno != ENOENT) editor.old_file = OLD_FILE_UNREADABLE;
    platform::report_unreadable(USER_STAGE_FILE, nullptr);
    return 0;
  }
  // A folder of that name opens but cannot be read: that is said as such (the report gives the
  // system's reason), not as a file without numbers.
  const bool read_error = std::fgetc(probe) == EOF && std::ferror(probe);
  std::fclose(probe);
  if (read_error) {
    editor.old_file = OLD_FILE_UNREADABLE;
    platform::report_unreadable(USER_STAGE_FILE, nullptr);
    return 0;
  }
  StageReadReport report;
  report.offsets = read_offsets;
  report.offset_capacity = LOCK_READ + 1;
  read_stage_numbers_from_file(USER_STAGE_FILE, stage_store_tables(), EDITOR_STAGES, fill, &editor.edit_lock, &report);
  if (report.numbers == 0) {
    // Empty or not text of numbers at all (another encoding): as good as no file, so nothing of
    // it is played. Only a file of nothing but white space holds nothing to keep.
    if (!report.at_end || report.first_failed != 0) editor.old_file = OLD_FILE_DAMAGED;
    std::fprintf(stderr, "%s holds no stages\n", platform::message_name(USER_STAGE_FILE).c_str());
    return 0;
  }
  if (report.lock_read && !keep_trailer_text(read_offsets[LOCK_READ])) editor.old_file = OLD_FILE_DAMAGED;
  // Where the lock belongs something else than a number: it would be lost.
  if (report.first_failed == LOCK_READ && !report.at_end) editor.old_file = OLD_FILE_DAMAGED;
  // A hand-made number the stages cannot hold would be saved as the limit it was read as.
  if (report.saturated) {
    editor.old_file = OLD_FILE_DAMAGED;
    std::fprintf(stderr, "%s holds numbers beyond -2147483648 to 2147483647 (%d), each read as the nearer limit\n",
                 platform::message_name(USER_STAGE_FILE).c_str(), report.saturated);
  }
  // A file that ends early is no failure: what it does not hold keeps its value. The user is
  // told, since a damaged stage would otherwise look like one made that way. A file without
  // the trailer (the edit lock) is whole.
  if (report.first_failed >= 0 && report.first_failed < LOCK_READ) {
    editor.old_file = OLD_FILE_DAMAGED;
    std::fprintf(stderr, "%s is cut short or damaged at byte %zu: stages %d to %d are not whole\n",
                 platform::message_name(USER_STAGE_FILE).c_str(), report.failed_at,
                 1 + report.first_failed / STAGE_RECORD_NUMBERS, EDITOR_STAGES);
  }
  return 1;
}

// A failure names the file on standard error (the file replacement does that).
int write_user_stages() {
  if (editor.old_file != OLD_FILE_WHOLE) {
    std::string kept;
    const int result = platform::keep_aside(USER_STAGE_FILE, &kept);
    if (result < 0) return 0;  // never written over
    if (result > 0)
      std::fprintf(stderr, "%s was not read whole: its old bytes are kept as %s\n",
                   platform::message_name(USER_STAGE_FILE).c_str(), kept.c_str());
    editor.old_file = OLD_FILE_WHOLE;
  }
  return write_user_stage_file(USER_STAGE_FILE, editor.edit_lock, editor.trailer_text);
}
