#include "engine/world/stage_text.h"

#include <cstring>

#include "platform/files.h"
#include "platform/text_encoding.h"

namespace {
// Filled in by the writer of a user stage file after its edit lock: a place for the author's name.
const char* const TRAILER_SENTENCE = "このマップは（　　　　）によって作成されました";

// The text of one file being written; kept out of the stack for its size.
char text_scratch[STAGE_TEXT_CAPACITY];

// The white space of "%d" in the C locale.
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

int next_byte(NumberSource& s) {
  if (s.pushed >= 0) {
    const int c = s.pushed;
    s.pushed = -1;
    ++s.position;
    return c;
  }
  if (s.position >= STAGE_FILE_LIMIT) return EOF;  // endless input ends here
  int c = EOF;
  if (s.file) c = std::fgetc(s.file);
  else if (s.data && s.position < s.size) c = s.data[s.position];
  if (c != EOF) ++s.position;
  return c;
}

void give_back(NumberSource& s, int c) {
  if (c == EOF) return;
  s.pushed = c;
  --s.position;
}

int read_counted(NumberSource& source, int32_t* out, StageReadReport* report, int32_t index) {
  int c;
  do c = next_byte(source);
  while (is_space(c));
  give_back(source, c);
  if (report && report->offsets && index < report->offset_capacity) report->offsets[index] = source.position;
  const int found = read_number(source, out);
  if (report) {
    if (found) {
      ++report->numbers;
    } else {
      if (report->first_failed < 0) {
        report->first_failed = index;
        report->failed_at = source.position;
      }
      ++report->failed;
      if (c == EOF) report->at_end = 1;
    }
  }
  return found;
}

// Appends `text` to out[*at..capacity); false when it does not fit.
bool append(char* out, size_t capacity, size_t* at, const char* text, size_t length) {
  if (length > capacity - *at) return false;
  std::memcpy(out + *at, text, length);
  *at += length;
  return true;
}

bool append_number(char* out, size_t capacity, size_t* at, int32_t value, const char* after) {
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%d%s", value, after);
  return length > 0 && append(out, capacity, at, text, static_cast<size_t>(length));
}
}  // namespace

int read_number(NumberSource& s, int32_t* out) {
  int c;
  do c = next_byte(s);
  while (is_space(c));
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = next_byte(s);
  }
  if (!is_digit(c)) {
    give_back(s, c);
    return 0;
  }
  int64_t value = 0;
  constexpr int64_t beyond = int64_t{INT32_MAX} + 2;  // past either limit, and no further
  while (is_digit(c)) {
    if (value < beyond) value = value * 10 + (c - '0');
    c = next_byte(s);
  }
  give_back(s, c);
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) ++s.saturated;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  if (out) *out = static_cast<int32_t>(value);
  return 1;
}

int read_number(FILE* file, int32_t* out) {
  if (!file) return 0;
  NumberSource source;
  source.file = file;
  const int found = read_number(source, out);
  if (source.pushed >= 0) std::ungetc(source.pushed, file);
  return found;
}

int read_stage_numbers(NumberSource& source, const StageTables& t, int count, int32_t fill, int32_t* edit_lock,
                       StageReadReport* report) {
  if (count > t.capacity) count = t.capacity;
  int complete = 1;
  int32_t index = 0;
  for (int s = 1; s <= count; ++s) {
    int32_t* header[5] = {&t.start_x[s], &t.start_y[s], &t.turns[s][0], &t.turns[s][1], &t.turns[s][2]};
    for (int32_t* field : header) complete &= read_counted(source, field, report, index++);
    for (auto& column : t.cells[s])
      for (int32_t& code : column) code = fill;
    for (int y = INNER_FIRST; y <= INNER_LAST; ++y)
      for (int x = INNER_FIRST; x <= INNER_LAST; ++x) complete &= read_counted(source, &t.cells[s][x][y], report, index++);
  }
  if (edit_lock) {
    const int found = read_counted(source, edit_lock, report, index);
    if (report) report->lock_read = found;
    complete &= found;
  }
  if (report) report->saturated += source.saturated;
  return complete;
}

int read_stage_numbers_from_file(const char* name, const StageTables& tables, int count, int32_t fill,
                                 int32_t* edit_lock, StageReadReport* report) {
  FILE* file = platform::open_file(name, "rt");
  if (!file) return 0;
  NumberSource source;
  source.file = file;
  const int complete = read_stage_numbers(source, tables, count, fill, edit_lock, report);
  std::fclose(file);
  return complete;
}

size_t format_stage_text(const StageTables& t, int count, const int32_t* edit_lock, char* out, size_t capacity,
                         const char* trailer_text) {
  if (!out) return 0;
  if (count > t.capacity) count = t.capacity;
  size_t at = 0;
  bool fits = true;
  for (int s = 1; s <= count && fits; ++s) {
    const int32_t header[5] = {t.start_x[s], t.start_y[s], t.turns[s][0], t.turns[s][1], t.turns[s][2]};
    for (int k = 0; k < 5 && fits; ++k) fits = append_number(out, capacity, &at, header[k], k < 4 ? " " : "\r\n");
    for (int y = INNER_FIRST; y <= INNER_LAST && fits; ++y)
      for (int x = INNER_FIRST; x <= INNER_LAST && fits; ++x)
        fits = append_number(out, capacity, &at, t.cells[s][x][y], x < INNER_LAST ? " " : "\r\n");
  }
  if (edit_lock && fits) {
    char sentence[128];
    const bool own_text = trailer_text && trailer_text[0];
    const size_t length = own_text ? std::strlen(trailer_text)
                                   : platform::utf8_to_cp932(TRAILER_SENTENCE, sentence, sizeof sentence);
    fits = append_number(out, capacity, &at, *edit_lock, " ") &&
           append(out, capacity, &at, own_text ? trailer_text : sentence, length) &&
           append(out, capacity, &at, "\r\n", 2);
  }
  return fits ? at : 0;
}

int write_stage_numbers_file(const char* name, const StageTables& tables, int count, const int32_t* edit_lock,
                             const char* trailer_text) {
  const size_t size = format_stage_text(tables, count, edit_lock, text_scratch, sizeof text_scratch, trailer_text);
  if (size == 0) return 0;
  return platform::replace_file(name, text_scratch, size);
}
