// Small stage files for the game tests: walled boxes with a few cells set.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct FixtureStage {
  int start_x = 1, start_y = 18;  // inner-area cell
  int turns[3] = {0, 0, 0};
  bool walled = true;             // walls round the edge of the inner area
  std::vector<std::tuple<int, int, int>> cells;  // inner-area x, y, code
};

// A whole stage file of 50 records; stages not given are empty walled boxes.
inline std::string stage_file_text(const std::map<int, FixtureStage>& stages) {
  std::string text;
  for (int n = 1; n <= 50; ++n) {
    auto it = stages.find(n);
    const FixtureStage s = it == stages.end() ? FixtureStage{} : it->second;
    int grid[20][20] = {};
    for (int i = 0; i < 20; ++i)
      if (s.walled) grid[0][i] = grid[19][i] = grid[i][0] = grid[i][19] = 1;
    for (auto [x, y, code] : s.cells) grid[y][x] = code;
    text += std::to_string(s.start_x) + " " + std::to_string(s.start_y) + "\n";
    text += std::to_string(s.turns[0]) + " " + std::to_string(s.turns[1]) + " " + std::to_string(s.turns[2]) + "\n";
    for (auto& row : grid) {
      for (int x = 0; x < 20; ++x) text += std::to_string(row[x]) + (x < 19 ? " " : "\n");
    }
  }
  return text;
}
