// Reading, checking and writing the three stage forms.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "stage_solver.h"

namespace stages {

namespace {

// Code page 932 bytes of the trailer sentence of the user stage file: "this map was
// created by ( ... )" with four ideographic spaces as the gap for a name.
constexpr char kTrailerSentence[] =
    "\x82\xB1\x82\xCC\x83\x7D\x83\x62\x83\x76\x82\xCD\x81\x69\x81\x40\x81\x40\x81\x40"
    "\x81\x40\x81\x6A\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA"
    "\x82\xDC\x82\xB5\x82\xBD";

constexpr const char kCodeChar[10] = {'.', '#', '*', '+', 'x', '5', '6', '7', '8', 's'};

int code_of_char(char c) {
  for (int i = 0; i < 10; ++i)
    if (kCodeChar[i] == c) return i;
  if (c >= '0' && c <= '9') return c - '0';
  return -1;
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
  v = int(neg ? -acc : acc);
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

// Counts the leading numeric tokens and tells whether text follows them.
void scan_numbers(std::string_view text, long& numbers, bool& text_follows) {
  Tokens t{text};
  std::string_view tok;
  int line;
  int v;
  numbers = 0;
  text_follows = false;
  while (t.next(tok, line)) {
    if (!parse_int(tok, v)) {
      text_follows = true;
      return;
    }
    ++numbers;
  }
}

bool read_dat(std::string_view text, bool user, StageSet& out, std::vector<Diagnostic>& errors) {
  out.format = user ? Format::user : Format::game;
  out.user = user;
  const int count = user ? kUserStages : kGameStages;
  Tokens t{text};
  bool ok = true;
  for (int s = 1; s <= count; ++s) {
    Stage st;
    std::string_view tok;
    int line = 0;
    auto read = [&](int& dst, int row, int col, const char* what) -> bool {
      if (!t.next(tok, line)) {
        errors.push_back(diag(s, row, col, t.line, std::string("file ends early: ") + what + " missing"));
        return false;
      }
      if (!parse_int(tok, dst)) {
        errors.push_back(diag(s, row, col, line, "'" + std::string(tok.substr(0, 20)) + "' is not a number (" + what + ")"));
        return false;
      }
      return true;
    };
    static const char* const kHeader[5] = {"start x", "start y", "turn count C", "turn count X", "turn count Z"};
    int* hdr[5] = {&st.start_x, &st.start_y, &st.turns[0], &st.turns[1], &st.turns[2]};
    for (int i = 0; i < 5; ++i)
      if (!read(*hdr[i], -1, -1, kHeader[i])) return false;
    st.line = line;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        if (!read(st.cell[y][x], y, x, "cell code")) return false;
        if (x == 0) st.row_line[y] = line;
      }
    size_t before = errors.size();
    check_stage(st, s, user ? kUserMaxItems : kGameMaxItems, errors);
    if (errors.size() != before) ok = false;
    out.stages.push_back(st);
  }
  if (user) {
    std::string_view tok;
    int line = 0;
    if (!t.next(tok, line)) {
      errors.push_back(diag(0, -1, -1, t.line, "file ends early: edit-lock number missing after stage 10"));
      return false;
    }
    if (!parse_int(tok, out.edit_lock)) {
      errors.push_back(diag(0, -1, -1, line, "edit-lock number '" + std::string(tok.substr(0, 20)) + "' is not a number"));
      return false;
    }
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
    if (word != "stage") {
      errors.push_back(diag(int(out.stages.size()) + 1, -1, -1, int(i + 1), "expected 'stage <title>', found '" + t.substr(0, 30) + "'"));
      return false;
    }
    const int number = int(out.stages.size()) + 1;
    Stage st;
    st.title = rest;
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
    size_t before = errors.size();
    check_stage(st, number, out.user ? kUserMaxItems : kGameMaxItems, errors);
    if (errors.size() != before) ok = false;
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
  for (int k = 0; k < 3; ++k)
    if (s.turns[k] < 0 || s.turns[k] > kUnlimited)
      errors.push_back(diag(number, -1, -1, s.line,
                            std::string("turn count ") + kKey[k] + " is " + std::to_string(s.turns[k]) + ", outside 0..10"));
  bool codes_ok = true;
  int items = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int c = s.cell[y][x];
      if (c < 0 || c > 9) {
        errors.push_back(diag(number, y, x, s.row_line[y], "code " + std::to_string(c) + " outside 0..9"));
        codes_ok = false;
      }
      if (c == kItem || c == kTurnItem) ++items;
    }
  if (items > max_items)
    errors.push_back(diag(number, -1, -1, s.line,
                          std::to_string(items) + " items, at most " + std::to_string(max_items) + " allowed"));
  if (s.start_x < 0 || s.start_x >= kSide || s.start_y < 0 || s.start_y >= kSide) {
    errors.push_back(diag(number, s.start_y, s.start_x, s.line, "start cell outside the 20 x 20 area"));
    return;
  }
  int sc = s.cell[s.start_y][s.start_x];
  if (sc == kWall) {
    errors.push_back(diag(number, s.start_y, s.start_x, s.row_line[s.start_y] ? s.row_line[s.start_y] : s.line, "start cell is a wall"));
    return;
  }
  if (sc >= kHazard && sc <= kDir8) {
    errors.push_back(diag(number, s.start_y, s.start_x, s.row_line[s.start_y] ? s.row_line[s.start_y] : s.line, "start cell is a hazard"));
    return;
  }
  if (!codes_ok) return;
  // The piece only ever rests on or passes through cells of code 0, 2, 3 and 9, so
  // their connected region around the start must not touch the edge of the area:
  // past it lies the empty border the piece could wander into.
  bool seen[kSide][kSide] = {};
  int qx[kSide * kSide], qy[kSide * kSide];
  int head = 0, tail = 0;
  qx[tail] = s.start_x;
  qy[tail++] = s.start_y;
  seen[s.start_y][s.start_x] = true;
  while (head < tail) {
    int x = qx[head], y = qy[head++];
    if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) {
      errors.push_back(diag(number, y, x, s.row_line[y] ? s.row_line[y] : s.line, "the piece can leave the stage here: the area is not closed by walls"));
      return;
    }
    static const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    for (int d = 0; d < 4; ++d) {
      int nx = x + dx[d], ny = y + dy[d];
      if (seen[ny][nx]) continue;
      int c = s.cell[ny][nx];
      if (c == kEmpty || c == kItem || c == kTurnItem || c == kSwitch) {
        seen[ny][nx] = true;
        qx[tail] = nx;
        qy[tail++] = ny;
      }
    }
  }
}

bool read_stage_text(std::string_view text, Format format, std::string_view file_name,
                     StageSet& out, std::vector<Diagnostic>& errors) {
  out = StageSet{};
  if (format == Format::automatic) {
    size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool numeric = p < text.size() && (std::isdigit(static_cast<unsigned char>(text[p])) || text[p] == '-' || text[p] == '+');
    if (!numeric && p < text.size()) {
      format = Format::source;
    } else {
      long numbers;
      bool text_follows;
      scan_numbers(text, numbers, text_follows);
      const long user_numbers = long(kUserStages) * 405 + 1;
      bool user = lower(base_name(file_name)) == "usermap.dat" || numbers == user_numbers;
      format = user ? Format::user : Format::game;
    }
  }
  switch (format) {
    case Format::source: return read_source(text, out, errors);
    case Format::user: return read_dat(text, true, out, errors);
    default: return read_dat(text, false, out, errors);
  }
}

bool read_stage_file(const std::string& path, Format format, StageSet& out,
                     std::vector<Diagnostic>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(diag(0, -1, -1, 0, "cannot open " + path + ": " + std::strerror(errno)));
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return read_stage_text(ss.str(), format, path, out, errors);
}

namespace {
void append_record(std::string& o, const Stage& s) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%d %d %d %d %d\n", s.start_x, s.start_y, s.turns[0], s.turns[1], s.turns[2]);
  o += buf;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (x) o += ' ';
      o += std::to_string(s.cell[y][x]);
    }
    o += '\n';
  }
}
}  // namespace

std::string write_game_dat(const std::vector<Stage>& stages) {
  std::string o;
  for (const Stage& s : stages) append_record(o, s);
  return o;
}

std::string write_user_dat(const std::vector<Stage>& stages, int edit_lock) {
  std::string o = write_game_dat(stages);
  o += std::to_string(edit_lock) + " " + kTrailerSentence + "\n";
  return o;
}

std::string write_source(const StageSet& set) {
  std::string o = set.user ? "set user\n" : "set game\n";
  int n = 0;
  for (const Stage& s : set.stages) {
    ++n;
    o += "\nstage " + (s.title.empty() ? "Stage " + std::to_string(n) : s.title) + "\n";
    if (!s.idea.empty()) o += "idea " + s.idea + "\n";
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

bool write_file_atomic(const std::string& path, std::string_view data, std::string* error) {
  std::string tmp = path + ".new";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + tmp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace stages
