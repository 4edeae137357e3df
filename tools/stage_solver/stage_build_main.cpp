// stage-build: turns a stage source set into the game's or the user stage file.
#include <cstdio>
#include <string>

#include "stage_solver.h"

using namespace stages;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stage-build SOURCE OUT\n"
                         "A source set marked 'set game' must hold 50 stages and becomes a stage file;\n"
                         "'set user' must hold 10 and becomes a user stage file (edit lock 0).\n");
    return 2;
  }
  StageSet set;
  std::vector<Diagnostic> errors;
  bool ok = read_stage_file(argv[1], Format::source, set, errors);
  const int want = set.user ? kUserStages : kGameStages;
  if (ok && int(set.stages.size()) != want) {
    Diagnostic d;
    d.message = std::to_string(set.stages.size()) + " stages, a " + (set.user ? "user" : "game") +
                " set needs " + std::to_string(want);
    errors.push_back(d);
    ok = false;
  }
  // Shipped stages carry no finding at all, warnings included.
  for (const Diagnostic& d : errors) {
    std::fprintf(stderr, "%s: %s%s\n", printable(argv[1]).c_str(), d.warning ? "warning: " : "", format_diagnostic(d).c_str());
    ok = false;
  }
  if (!ok) return 1;
  if (!write_stage_dat(argv[2], set.stages, set.user, 0)) {
    std::fprintf(stderr, "stage-build: cannot write %s\n", printable(argv[2]).c_str());
    return 1;
  }
  return 0;
}
