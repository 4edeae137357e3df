#pragma once
#include <string>
#include <vector>

#include "stage_solver.h"

// A stage from a small picture placed at the top-left of the inner area, one cell in
// from the edge; everything else is wall. '@' marks the start.
inline stages::Stage make_stage(const std::vector<std::string>& rows, int c = 0, int x = 0, int z = 0) {
  std::string text = "set game\nstage t\nturns " + std::to_string(c) + " " + std::to_string(x) + " " +
                     std::to_string(z) + "\n";
  for (int y = 0; y < stages::kSide; ++y) {
    std::string line(stages::kSide, '#');
    if (y >= 1 && y - 1 < int(rows.size()))
      for (size_t i = 0; i < rows[y - 1].size(); ++i) line[1 + i] = rows[y - 1][i];
    text += line + "\n";
  }
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  stages::read_stage_text(text, stages::Format::source, "", set, errors);
  return set.stages.empty() ? stages::Stage{} : set.stages[0];
}
