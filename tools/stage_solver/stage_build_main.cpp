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
  for (const Diagnostic& d : errors) std::fprintf(stderr, "%s: %s\n", argv[1], format_diagnostic(d).c_str());
  if (!ok) return 1;
  std::string data = set.user ? write_user_dat(set.stages, 0) : write_game_dat(set.stages);
  std::string err;
  if (!write_file_atomic(argv[2], data, &err)) {
    std::fprintf(stderr, "stage-build: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
