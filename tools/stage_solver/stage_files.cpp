// Reading, checking and writing the three stage forms.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/world/stage_text.h"
#include "stage_solver.h"

namespace stages {

namespace {

constexpr const char kCodeChar[10] = {'.', '#', '*', '+', 'x', '5', '6', '7', '8', 's'};

int code_of_char(char c) {
  for (int i = 0; i < 10; ++i)
    if (kCodeChar[i] == c) return i;
  if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

// The bytes of the number form's token at `at`, at most 20, for a message.
std::string token_at(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && end - at < 20 && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  return printable(text.substr(at, end - at));
}

Diagnostic diag(int stage, int row, int col, int line, std::string msg) {
  Diagnostic d;
  d.stage = stage;
  d.row = row;
  d.col = col;
  d.line = line;
  d.message = std::move(msg);
  return d;
}

// Whitespace-separated tokens with their line numbers.
struct Tokens {
  std::string_view text;
  size_t pos = 0;
  int line = 1;

  bool next(std::string_view& tok, int& tok_line) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
      if (text[pos] == '\n') ++line;
      ++pos;
    }
    if (pos >= text.size()) return false;
    size_t b = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    tok = text.substr(b, pos - b);
    tok_line = line;
    return true;
  }
};

// The source form's small numbers ('turns 1 10 0', 'start 3 4').
bool parse_int(std::string_view tok, int& v) {
  if (tok.empty() || tok.size() > 11) return false;
  size_t i = 0;
  bool neg = false;
  if (tok[0] == '-' || tok[0] == '+') {
    neg = tok[0] == '-';
    i = 1;
    if (tok.size() == 1) return false;
  }
  long long acc = 0;
  for (; i < tok.size(); ++i) {
    if (tok[i] < '0' || tok[i] > '9') return false;
    acc = acc * 10 + (tok[i] - '0');
  }
  if (neg) acc = -acc;
  if (acc < INT32_MIN || acc > INT32_MAX) return false;
  v = int(acc);
  return true;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string_view base_name(std::string_view path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

// The stage files' tables, for the engine's reader and writer; kept static for their size.
struct Tables {
  int32_t cells[MAX_STAGES + 1][GRID_SIZE][GRID_SIZE];
  int32_t start_x[MAX_STAGES + 1], start_y[MAX_STAGES + 1];
  int32_t turns[MAX_STAGES + 1][3];
  StageTables view() { return StageTables{cells, start_x, start_y, turns, MAX_STAGES}; }
};
Tables& tables() {
  static Tables t;
  return t;
}

NumberSource source_of(std::string_view text) {
  NumberSource source;
  source.data = reinterpret_cast<const unsigned char*>(text.data());
  source.size = text.size();
  return source;
}

// Numbers the programs would read from the start of `text` before a read stops for good.
long count_numbers(std::string_view text) {
  NumberSource source = source_of(text);
  long numbers = 0;
  size_t last_failure = SIZE_MAX;
  for (;;) {
    int32_t v;
    if (read_number(source, &v)) {
      ++numbers;
      continue;
    }
    if (source.position >= text.size() || source.position == last_failure) return numbers;
    last_failure = source.position;  // a lone sign: the next read goes on
  }
}

// 1-based line of byte `offset`.
struct LineIndex {
  std::vector<size_t> starts{0};
  explicit LineIndex(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts.push_back(i + 1);
  }
  int line(size_t offset) const {
    return int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  }
};

const char* const kHeaderField[5] = {"start x", "start y", "turn count C", "turn count X", "turn count Z"};

bool read_dat(std::string_view text, bool user, StageSet& out, std::vector<Diagnostic>& errors) {
  out.format = user ? Format::user : Format::game;
  out.user = user;
  const int count = user ? kUserStages : kGameStages;
  Tables& t = tables();
  for (int s = 0; s <= MAX_STAGES; ++s) {
    t.start_x[s] = t.start_y[s] = 0;
    for (int32_t& k : t.turns[s]) k = 0;
  }
  // As the programs read them: the game with an empty border, STAGE PLAY with walls round
  // the editable area and the trailer's edit lock after the ten records.
  const int32_t fill = user ? kWall : kEmpty;
  int32_t lock = 0;
  std::vector<size_t> offsets(size_t(count) * STAGE_RECORD_NUMBERS + 1);
  StageReadReport report;
  report.offsets = offsets.data();
  report.offset_capacity = int32_t(offsets.size());
  NumberSource source = source_of(text);
  read_stage_numbers(source, t.view(), count, fill, user ? &lock : nullptr, &report);
  out.edit_lock = lock;
  LineIndex lines(text);

  bool ok = true;
  if (report.first_failed >= 0) {
    const int index = report.first_failed;
    const size_t at = offsets[size_t(index)];
    if (index == count * STAGE_RECORD_NUMBERS) {
      Diagnostic d = diag(0, -1, -1, lines.line(at),
                          report.at_end && report.failed == 1
                              ? "no edit-lock number after stage 10: the lock stays 0"
                              : "edit-lock number '" + token_at(text, at) + "' is not a number: the lock stays 0");
      d.warning = true;
      errors.push_back(d);
    } else {
      const int stage = index / STAGE_RECORD_NUMBERS + 1, field = index % STAGE_RECORD_NUMBERS;
      const int row = field < 5 ? -1 : (field - 5) / kSide, col = field < 5 ? -1 : (field - 5) % kSide;
      const std::string what = field < 5 ? kHeaderField[field] : "cell code";
      const bool at_end = report.at_end && at >= text.size();
      errors.push_back(diag(stage, row, col, lines.line(at),
                            at_end ? "file ends early: " + what + " missing"
                                   : "'" + token_at(text, at) + "' is not a number (" + what + ")"));
      ok = false;
    }
  }
  for (int s = 1; s <= count; ++s) {
    Stage st;
    st.start_x = t.start_x[s];
    st.start_y = t.start_y[s];
    for (int k = 0; k < 3; ++k) st.turns[k] = t.turns[s][k];
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) st.cell[y][x] = t.cells[s][INNER_FIRST + x][INNER_FIRST + y];
    st.outside = fill;
    const size_t first = size_t(s - 1) * STAGE_RECORD_NUMBERS;
    st.line = lines.line(offsets[first]);
    for (int y = 0; y < kSide; ++y) st.row_line[y] = lines.line(offsets[first + 5 + size_t(y) * kSide]);
    check_stage(st, s, user ? kUserMaxItems : kGameMaxItems, errors);
    out.stages.push_back(st);
  }
  return ok;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool read_source(std::string_view text, StageSet& out, std::vector<Diagnostic>& errors) {
  out.format = Format::source;
  std::vector<std::string> lines;
  {
    size_t p = 0;
    while (p <= text.size()) {
      size_t e = text.find('\n', p);
      if (e == std::string_view::npos) e = text.size();
      std::string l(text.substr(p, e - p));
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
      if (e == text.size()) break;
      p = e + 1;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the final line end
  }
  bool ok = true;
  size_t i = 0;
  auto skippable = [&](const std::string& l) {
    std::string t = trim(l);
    return t.empty() || t[0] == ';';
  };
  bool set_seen = false;
  std::string block;
  bool block_pending = false;
  while (i < lines.size()) {
    if (skippable(lines[i])) { ++i; continue; }
    std::string t = trim(lines[i]);
    std::string word = lower(t.substr(0, t.find(' ')));
    std::string rest = t.find(' ') == std::string::npos ? "" : trim(t.substr(t.find(' ')));
    if (word == "set" && out.stages.empty()) {
      std::string kind = lower(rest);
      if (kind == "user") out.user = true;
      else if (kind == "game") out.user = false;
      else { errors.push_back(diag(0, -1, -1, int(i + 1), "set must be 'game' or 'user', not '" + rest + "'")); ok = false; }
      set_seen = true;
      ++i;
      continue;
    }
    if (word == "block") {
      block = rest;
      block_pending = true;
      ++i;
      continue;
    }
    if (word != "stage") {
      errors.push_back(diag(int(out.stages.size()) + 1, -1, -1, int(i + 1), "expected 'stage <title>', found '" + t.substr(0, 30) + "'"));
      return false;
    }
    const int number = int(out.stages.size()) + 1;
    Stage st;
    st.title = rest;
    st.block = block;
    st.block_start = block_pending || out.stages.empty();
    block_pending = false;
    st.line = int(i + 1);
    ++i;
    bool have_start = false, have_turns = false;
    for (; i < lines.size(); ++i) {
      if (skippable(lines[i])) continue;
      std::string h = trim(lines[i]);
      std::string w = lower(h.substr(0, h.find(' ')));
      std::string r = h.find(' ') == std::string::npos ? "" : trim(h.substr(h.find(' ')));
      if (w == "idea") {
        st.idea = r;
      } else if (w == "claim") {
        if (lower(r) == "turns") {
          st.claims_turns = true;
        } else {
          errors.push_back(diag(number, -1, -1, int(i + 1), "'claim' knows only 'turns', not '" + r + "'"));
          ok = false;
        }
      } else if (w == "turns" || w == "start") {
        std::istringstream in(r);
        std::string a, b, c, extra;
        in >> a >> b >> c >> extra;
        int n = w == "turns" ? 3 : 2;
        std::string parts[3] = {a, b, c};
        int vals[3] = {0, 0, 0};
        bool good = (n == 3 ? !c.empty() && extra.empty() : !b.empty() && c.empty());
        for (int k = 0; good && k < n; ++k) good = parse_int(parts[k], vals[k]);
        if (!good) {
          errors.push_back(diag(number, -1, -1, int(i + 1), w == "turns" ? "'turns' needs three numbers (C X Z)" : "'start' needs two numbers (column row)"));
          ok = false;
        } else if (w == "turns") {
          for (int k = 0; k < 3; ++k) st.turns[k] = vals[k];
          have_turns = true;
        } else {
          st.start_x = vals[0];
          st.start_y = vals[1];
          have_start = true;
        }
      } else {
        break;  // the picture begins
      }
    }
    if (!have_turns) {
      errors.push_back(diag(number, -1, -1, st.line, "no 'turns' line"));
      ok = false;
    }
    int at_x = -1, at_y = -1;
    for (int y = 0; y < kSide; ++y, ++i) {
      while (i < lines.size() && trim(lines[i]).size() > 0 && trim(lines[i])[0] == ';') ++i;
      if (i >= lines.size()) {
        errors.push_back(diag(number, y, -1, int(lines.size()), "file ends early: picture has " + std::to_string(y) + " of 20 rows"));
        return false;
      }
      std::string row = lines[i];
      st.row_line[y] = int(i + 1);
      while (!row.empty() && std::isspace(static_cast<unsigned char>(row.back()))) row.pop_back();
      if (row.size() != size_t(kSide)) {
        errors.push_back(diag(number, y, -1, int(i + 1), "row has " + std::to_string(row.size()) + " cells, expected 20"));
        ok = false;
      }
      for (int x = 0; x < kSide; ++x) {
        char c = x < int(row.size()) ? row[x] : '.';
        if (c == '@') {
          if (at_x >= 0) {
            errors.push_back(diag(number, y, x, int(i + 1), "second start mark '@'"));
            ok = false;
          }
          at_x = x;
          at_y = y;
          st.cell[y][x] = kEmpty;
          continue;
        }
        int code = code_of_char(c);
        if (code < 0) {
          errors.push_back(diag(number, y, x, int(i + 1), std::string("unknown cell character '") + c + "'"));
          ok = false;
          code = 0;
        }
        st.cell[y][x] = code;
      }
    }
    if (at_x >= 0) {
      if (have_start && (st.start_x != at_x || st.start_y != at_y)) {
        errors.push_back(diag(number, at_y, at_x, st.line, "'start' line and '@' disagree"));
        ok = false;
      }
      st.start_x = at_x;
      st.start_y = at_y;
    } else if (!have_start) {
      errors.push_back(diag(number, -1, -1, st.line, "no start cell ('@' in the picture or a 'start' line)"));
      ok = false;
    }
    st.outside = out.user ? kWall : kEmpty;
    check_stage(st, number, out.user ? kUserMaxItems : kGameMaxItems, errors);
    out.stages.push_back(st);
  }
  (void)set_seen;
  if (out.stages.empty()) {
    errors.push_back(diag(0, -1, -1, 0, "no stage in the file"));
    ok = false;
  }
  return ok;
}

}  // namespace

std::string format_diagnostic(const Diagnostic& d) {
  std::string s;
  if (d.stage > 0) s += "stage " + std::to_string(d.stage);
  if (d.row >= 0) s += (s.empty() ? "" : ", ") + std::string("row ") + std::to_string(d.row);
  if (d.col >= 0) s += (s.empty() ? "" : ", ") + std::string("column ") + std::to_string(d.col);
  if (d.line > 0) s += (s.empty() ? "" : " ") + std::string("(line ") + std::to_string(d.line) + ")";
  if (!s.empty()) s += ": ";
  return s + d.message;
}

void check_stage(const Stage& s, int number, int max_items, std::vector<Diagnostic>& errors) {
  static const char kKey[3] = {'C', 'X', 'Z'};
  StageFinding found[kMaxFindings];
  const int count = stage_findings(s, max_items, found);
  for (int i = 0; i < count; ++i) {
    const StageFinding& f = found[i];
    const int line = f.row >= 0 && f.kind != Finding::start_outside ? s.row_line[f.row] : 0;
    Diagnostic d = diag(number, f.row, f.col, line ? line : s.line, "");
    d.warning = true;
    const std::string turn =
        f.key >= 0 ? std::string("turn count ") + kKey[f.key] + " is " + std::to_string(f.value) : "";
    switch (f.kind) {
      case Finding::turns_above_unlimited:
        d.message = turn + ": played as unlimited";
        break;
      case Finding::turns_below_zero:
        d.message = turn + ": that turn is never allowed";
        break;
      case Finding::unknown_code:
        d.message = "code " + std::to_string(f.value) + " outside 0..9: played as a wall" +
                    (f.count > 1 ? " (" + std::to_string(f.count) + " such cells)" : "");
        break;
      case Finding::too_many_items:
        d.message = std::to_string(f.value) + " items: " +
                    (f.count == kUserMaxItems ? "the editor allows at most 9" : "the panel shows at most 10");
        break;
      case Finding::start_outside:
        d.row = d.col = -1;
        d.message = "start cell (" + std::to_string(f.value) + ", " + std::to_string(f.count) +
                    ") outside the 20 x 20 area: the piece starts at column " + std::to_string(f.col) + ", row " +
                    std::to_string(f.row);
        break;
      case Finding::start_in_wall:
        d.message = "start cell is a wall: the piece starts inside it";
        break;
      case Finding::start_on_hazard:
        d.message = "start cell is a hazard: every attempt is lost at once";
        break;
      case Finding::can_leave_area:
        d.message = "the piece can leave the 20 x 20 area here and fall on to the edge of the grid";
        break;
    }
    errors.push_back(d);
  }
}

std::string printable(std::string_view bytes) {
  std::string r;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      r += char(c);
    } else {
      char e[8];
      std::snprintf(e, sizeof e, "\\x%02x", c);
      r += e;
    }
  }
  return r;
}

bool has_errors(const std::vector<Diagnostic>& found) {
  for (const Diagnostic& d : found)
    if (!d.warning) return true;
  return false;
}

bool read_stage_text(std::string_view text, Format format, std::string_view file_name,
                     StageSet& out, std::vector<Diagnostic>& errors) {
  out = StageSet{};
  const size_t before = errors.size();
  if (format == Format::automatic) {
    size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool numeric = p < text.size() && (std::isdigit(static_cast<unsigned char>(text[p])) || text[p] == '-' || text[p] == '+');
    if (!numeric && p < text.size()) {
      format = Format::source;
    } else {
      // Ten records, with or without the trailer that only sets the edit lock.
      const long numbers = count_numbers(text);
      const long user_numbers = long(kUserStages) * STAGE_RECORD_NUMBERS;
      bool user = lower(base_name(file_name)) == "usermap.dat" || numbers == user_numbers || numbers == user_numbers + 1;
      format = user ? Format::user : Format::game;
    }
  }
  switch (format) {
    case Format::source: read_source(text, out, errors); break;
    case Format::user: read_dat(text, true, out, errors); break;
    default: read_dat(text, false, out, errors); break;
  }
  return !has_errors(std::vector<Diagnostic>(errors.begin() + long(before), errors.end()));
}

bool read_stage_file(const std::string& path, Format format, StageSet& out,
                     std::vector<Diagnostic>& errors) {
  out = StageSet{};
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errors.push_back(diag(0, -1, -1, 0, "not a file"));
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    errors.push_back(diag(0, -1, -1, 0, std::string("cannot open: ") + std::strerror(errno)));
    return false;
  }
  // A device or a pipe may never end: read no more than any stage file could need.
  std::string text;
  char buffer[1 << 16];
  size_t n;
  bool too_long = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    text.append(buffer, n);
    if (text.size() > STAGE_FILE_LIMIT) {
      too_long = true;
      break;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (too_long) {
    errors.push_back(diag(0, -1, -1, 0, "longer than " + std::to_string(STAGE_FILE_LIMIT >> 20) + " MiB: refused"));
    return false;
  }
  if (failed) {
    errors.push_back(diag(0, -1, -1, 0, std::string("cannot read: ") + std::strerror(errno)));
    return false;
  }
  return read_stage_text(text, format, path, out, errors);
}

namespace {
StageTables tables_of(const std::vector<Stage>& stages) {
  Tables& t = tables();
  int n = 0;
  for (const Stage& s : stages) {
    if (++n > MAX_STAGES) break;
    t.start_x[n] = s.start_x;
    t.start_y[n] = s.start_y;
    for (int k = 0; k < 3; ++k) t.turns[n][k] = s.turns[k];
    for (int x = 0; x < GRID_SIZE; ++x)
      for (int y = 0; y < GRID_SIZE; ++y) {
        const int ix = x - INNER_FIRST, iy = y - INNER_FIRST;
        const bool inner = ix >= 0 && ix < kSide && iy >= 0 && iy < kSide;
        t.cells[n][x][y] = inner ? s.cell[iy][ix] : s.outside;
      }
  }
  StageTables view = t.view();
  view.capacity = n < MAX_STAGES ? n : MAX_STAGES;
  return view;
}

std::string format_text(const std::vector<Stage>& stages, const int32_t* edit_lock) {
  StageTables t = tables_of(stages);
  std::string text(STAGE_TEXT_CAPACITY, '\0');
  text.resize(format_stage_text(t, t.capacity, edit_lock, text.data(), text.size()));
  return text;
}
}  // namespace

std::string write_game_dat(const std::vector<Stage>& stages) { return format_text(stages, nullptr); }

std::string write_user_dat(const std::vector<Stage>& stages, int edit_lock) {
  const int32_t lock = edit_lock;
  return format_text(stages, &lock);
}

bool write_stage_dat(const std::string& path, const std::vector<Stage>& stages, bool user, int edit_lock) {
  StageTables t = tables_of(stages);
  const int32_t lock = edit_lock;
  return write_stage_numbers_file(path.c_str(), t, t.capacity, user ? &lock : nullptr) == 1;
}

std::string write_source(const StageSet& set) {
  std::string o = set.user ? "set user\n" : "set game\n";
  int n = 0;
  for (const Stage& s : set.stages) {
    ++n;
    if (s.block_start && !s.block.empty()) o += "\nblock " + s.block + "\n";
    o += "\nstage " + (s.title.empty() ? "Stage " + std::to_string(n) : s.title) + "\n";
    if (!s.idea.empty()) o += "idea " + s.idea + "\n";
    if (s.claims_turns) o += "claim turns\n";
    o += "turns " + std::to_string(s.turns[0]) + " " + std::to_string(s.turns[1]) + " " + std::to_string(s.turns[2]) + "\n";
    bool inside = s.start_x >= 0 && s.start_x < kSide && s.start_y >= 0 && s.start_y < kSide;
    bool mark = inside && s.cell[s.start_y][s.start_x] == kEmpty;
    if (!mark) o += "start " + std::to_string(s.start_x) + " " + std::to_string(s.start_y) + "\n";
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        int c = s.cell[y][x];
        if (mark && x == s.start_x && y == s.start_y) o += '@';
        else o += (c >= 0 && c <= 9) ? kCodeChar[c] : '?';
      }
      o += '\n';
    }
  }
  return o;
}

}  // namespace stages
