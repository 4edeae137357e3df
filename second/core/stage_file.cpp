#include "stage_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace v2 {

int16_t StageFile::tile(int column, int row) const {
  if (column < 1 || column > STAGE_FILE_COLUMNS || row < 1 || row > STAGE_FILE_ROWS) return 0;
  return tiles[row - 1][column - 1];
}

std::string stage_file_name(int stage) {
  // The number is formatted with a sign position (blank or minus) that the name leaves out.
  long long magnitude = stage < 0 ? -static_cast<long long>(stage) : stage;
  return "stage" + std::to_string(magnitude) + ".dat";
}

std::string stage_file_path(std::string_view folder, int stage) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + stage_file_name(stage);
}

namespace {

constexpr int END = -1;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Sequential numeric input over any character source: `source()` gives the next byte or
// END. Stops after the 82nd number.
template <class Source>
int parse_numbers(Source source, StageFile& out, StageFileRefusal& refusal) {
  // A stage file is a few hundred bytes; the limit keeps an endless one from holding up the
  // game's one thread for more than a moment.
  long consumed = 0;
  bool too_long = false;
  auto next = [&]() {
    if (++consumed > STAGE_FILE_MAX_BYTES) {
      too_long = true;
      return END;
    }
    return source();
  };
  int numbers_read = 0;
  auto refuse = [&](StageFileFault fault, int position, int32_t value) {
    refusal = too_long ? StageFileRefusal{StageFileFault::TOO_LONG, numbers_read, 0}
                       : StageFileRefusal{fault, position, value};
    return 0;
  };
  StageFile parsed;
  int c = next();
  for (int position = 1; position <= STAGE_FILE_NUMBERS; ++position) {
    while (is_blank(c)) c = next();
    if (c == END) return refuse(StageFileFault::SHORT, position - 1, 0);
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = next();
    }
    int digits = 0;
    long long value = 0;
    while (c >= '0' && c <= '9') {
      if (value <= 100000) value = value * 10 + (c - '0');  // past 16 bits either way
      ++digits;
      c = next();
    }
    if (digits == 0 || !(c == END || c == ',' || is_blank(c)))
      return refuse(StageFileFault::NOT_A_NUMBER, position, 0);
    if (too_long) return refuse(StageFileFault::TOO_LONG, 0, 0);  // the number may be cut short
    if (negative) value = -value;
    if (value < INT16_MIN || value > INT16_MAX) return refuse(StageFileFault::OUT_OF_16_BITS, position, 0);
    if (position <= STAGE_FILE_CODES) {
      if (value < 0 || value > STAGE_FILE_MAX_CODE)
        return refuse(StageFileFault::BAD_CODE, position, static_cast<int32_t>(value));
      parsed.tiles[(position - 1) / STAGE_FILE_COLUMNS][(position - 1) % STAGE_FILE_COLUMNS] =
          static_cast<int16_t>(value);
    } else if (position == STAGE_FILE_CODES + 1) {
      parsed.ChX = static_cast<int16_t>(value);
    } else {
      parsed.ChY = static_cast<int16_t>(value);
    }
    numbers_read = position;
    if (position == STAGE_FILE_NUMBERS) break;  // nothing after the last number is read
    // One comma may close the field; a second one would leave an empty field.
    while (is_blank(c)) c = next();
    if (c == ',') c = next();
  }
  out = parsed;
  refusal = {};
  return 1;
}

}  // namespace

int read_stage_text(std::string_view text, StageFile& out, StageFileRefusal& refusal) {
  size_t at = 0;
  return parse_numbers(
      [&]() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : END; }, out,
      refusal);
}

int read_stage_file(const std::string& path, StageFile& out, StageFileRefusal& refusal) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    refusal = {StageFileFault::UNREADABLE, 0, errno};
    return 0;
  }
  StageFile parsed;
  StageFileRefusal parse_refusal;
  int ok = parse_numbers(
      [&]() {
        int c = std::getc(file);
        return c == EOF ? END : c;
      },
      parsed, parse_refusal);
  // A read error looks like the end of the file to the parser: report it as what it is.
  bool failed = std::ferror(file) != 0;
  int saved_errno = errno;
  std::fclose(file);
  if (failed) {
    refusal = {StageFileFault::UNREADABLE, 0, saved_errno};
    return 0;
  }
  refusal = parse_refusal;
  if (!ok) return 0;
  out = parsed;
  return 1;
}

std::string stage_file_refusal_text(const StageFileRefusal& r) {
  auto where = [&]() {
    std::string s = "number " + std::to_string(r.position);
    if (r.position >= 1 && r.position <= STAGE_FILE_CODES)
      s += " (row " + std::to_string((r.position - 1) / STAGE_FILE_COLUMNS + 1) + ", column " +
           std::to_string((r.position - 1) % STAGE_FILE_COLUMNS + 1) + ")";
    else if (r.position == STAGE_FILE_CODES + 1)
      s += " (ChX)";
    else if (r.position == STAGE_FILE_NUMBERS)
      s += " (ChY)";
    return s;
  };
  switch (r.fault) {
    case StageFileFault::NONE:
      return "read";
    case StageFileFault::UNREADABLE:
      return std::string("cannot be read") + (r.value ? std::string(" (") + std::strerror(r.value) + ")" : "");
    case StageFileFault::TOO_LONG:
      return "more than " + std::to_string(STAGE_FILE_MAX_BYTES >> 20) + " MiB before its " +
             std::to_string(STAGE_FILE_NUMBERS) + " numbers (" + std::to_string(r.position) + " read)";
    case StageFileFault::SHORT:
      return "short: " + std::to_string(r.position) + " of " + std::to_string(STAGE_FILE_NUMBERS) +
             " numbers";
    case StageFileFault::NOT_A_NUMBER:
      return where() + ": not a whole number";
    case StageFileFault::OUT_OF_16_BITS:
      return where() + ": outside -32768..32767";
    case StageFileFault::BAD_CODE:
      return where() + ": code " + std::to_string(r.value) + " is outside 0.." +
             std::to_string(STAGE_FILE_MAX_CODE);
  }
  return "refused";
}

std::string write_stage_text(const StageFile& stage) {
  std::string text;
  for (int row = 0; row < STAGE_FILE_ROWS; ++row) {
    for (int column = 0; column < STAGE_FILE_COLUMNS; ++column) {
      if (column > 0) text += ',';
      text += std::to_string(stage.tiles[row][column]);
    }
    text += '\n';
  }
  text += std::to_string(stage.ChX) + ',' + std::to_string(stage.ChY) + '\n';
  return text;
}

int write_stage_file(const std::string& path, const StageFile& stage, std::string* error) {
  std::string text = write_stage_text(stage);
  std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    if (error) *error = temporary + ": " + std::strerror(errno);
    return 0;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = (std::fclose(file) == 0) && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}

}  // namespace v2
