#include "second_source.h"

#include <fstream>
#include <sstream>

namespace second {

namespace {
constexpr char CHARS[] = ".#^vxY*";
}

char source_char(int code) { return code >= 0 && code <= 6 ? CHARS[code] : '?'; }

bool read_source(std::string_view text, std::string_view name, std::vector<SourceStage>& out,
                 std::vector<std::string>& errors) {
  size_t errors_before = errors.size();
  auto fail = [&](int line, const std::string& message) {
    errors.push_back(std::string(name) + ":" + std::to_string(line) + ": " + message);
  };
  std::vector<std::string> lines;
  {
    std::string line;
    std::istringstream in{std::string(text)};
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  SourceStage* current = nullptr;
  int rows = 0, starts = 0;
  auto finish = [&]() {
    if (!current) return;
    if (rows != v2::STAGE_FILE_ROWS)
      fail(current->line, "stage has " + std::to_string(rows) + " picture rows, not 8");
    if (starts != 1) fail(current->line, "stage has " + std::to_string(starts) + " start cells (@), not 1");
    if (current->idea.empty()) fail(current->line, "stage has no idea line");
    if (current->kind.empty()) fail(current->line, "stage has no kind line");
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const int n = int(i) + 1;
    if (l.empty() || l[0] == ';') continue;
    auto word = [&](const char* w) {
      size_t len = std::char_traits<char>::length(w);
      return l.compare(0, len, w) == 0 && (l.size() == len || l[len] == ' ');
    };
    auto rest = [&]() { size_t at = l.find(' '); return at == std::string::npos ? std::string() : l.substr(at + 1); };
    if (word("stage")) {
      finish();
      out.emplace_back();
      current = &out.back();
      current->title = rest();
      current->line = n;
      rows = starts = 0;
      if (current->title.empty()) fail(n, "stage without a title");
      continue;
    }
    if (!current) {
      fail(n, "text before the first stage line");
      continue;
    }
    if (word("idea")) {
      current->idea = rest();
    } else if (word("kind")) {
      current->kind = rest();
    } else if (rows >= v2::STAGE_FILE_ROWS) {
      fail(n, "more than 8 picture rows");
    } else {
      if (l.size() != size_t(v2::STAGE_FILE_COLUMNS))
        fail(n, "row " + std::to_string(rows + 1) + " has " + std::to_string(l.size()) + " cells, not 10");
      for (size_t x = 0; x < l.size() && x < size_t(v2::STAGE_FILE_COLUMNS); ++x) {
        char c = l[x];
        if (c == '@') {
          ++starts;
          current->file.ChX = int16_t(x + 1);
          current->file.ChY = int16_t(rows + 1);
          current->file.tiles[rows][x] = 0;
          continue;
        }
        const char* at = std::char_traits<char>::find(CHARS, 7, c);
        if (!at) {
          fail(n, std::string("row ") + std::to_string(rows + 1) + ", column " + std::to_string(x + 1) +
                      ": unknown cell '" + c + "'");
          continue;
        }
        current->file.tiles[rows][x] = int16_t(at - CHARS);
      }
      ++rows;
    }
  }
  finish();
  return errors.size() == errors_before;
}

bool read_source_file(const std::string& path, std::vector<SourceStage>& out, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot be read");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return read_source(text.str(), path, out, errors);
}

}  // namespace second
