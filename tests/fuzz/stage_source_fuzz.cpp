// The stage source form read by the stage tools: every stage read is written back in source
// form, which reads to the same stages and writes the same text again.
#include <vector>

#include "fuzz_support.h"
#include "stage_solver.h"

namespace {
// `b` read back from what `a` was written as: a stage without a title is written under its number.
bool same_stage(const stages::Stage& a, const stages::Stage& b, size_t number) {
  const std::string title = a.title.empty() ? "Stage " + std::to_string(number) : a.title;
  if (b.title != title || a.idea != b.idea || a.start_x != b.start_x || a.start_y != b.start_y) return false;
  for (int k = 0; k < 3; ++k)
    if (a.turns[k] != b.turns[k]) return false;
  for (int y = 0; y < stages::kSide; ++y)
    for (int x = 0; x < stages::kSide; ++x)
      if (a.cell[y][x] != b.cell[y][x]) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  stages::read_stage_text(fuzz::as_text(data, size), stages::Format::source, "in.stages", set, errors);
  if (set.stages.empty()) return 0;
  for (const stages::Diagnostic& d : errors) stages::format_diagnostic(d);
  const std::string text = stages::write_source(set);
  stages::StageSet again;
  std::vector<stages::Diagnostic> again_errors;
  stages::read_stage_text(text, stages::Format::source, "again.stages", again, again_errors);
  FUZZ_CHECK(again.stages.size() == set.stages.size());
  for (size_t i = 0; i < set.stages.size(); ++i) FUZZ_CHECK(same_stage(set.stages[i], again.stages[i], i + 1));
  FUZZ_CHECK(stages::write_source(again) == text);
  return 0;
}
