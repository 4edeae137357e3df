// stage-solver: checks stage files and finds the least actions that clear each stage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "stage_solver.h"

using namespace stages;

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: stage-solver [--format auto|game|user|source] [--stage N] [--show] [--analyse]\n"
               "                    [--to-source] FILE\n"
               "Prints one line per stage: number, solvable or not, least actions, the actions\n"
               "(L R sideways, C X Z turns) and the resting states explored. Exit 0 only when\n"
               "every stage read is well formed and solvable.\n");
}

// The stage as it stands, in the grid frame, with the piece and the down direction.
void show_state(const Rules& rules, const PlayState& st) {
  static const char kChar[10] = {'.', '#', '*', '+', 'x', '5', '6', '7', '8', 's'};
  static const char* const kDown[4] = {"down", "right", "up", "left"};
  std::printf("  falls %s, turns C%d X%d Z%d\n", kDown[st.orientation], st.turns[0], st.turns[1], st.turns[2]);
  for (int y = 0; y < kSide; ++y) {
    std::printf("  ");
    for (int x = 0; x < kSide; ++x) {
      int c = rules.code_at(st, x, y);
      std::putchar(x == st.x && y == st.y ? '@' : (c >= 0 && c <= 9 ? kChar[c] : '?'));
    }
    std::putchar('\n');
  }
}

}  // namespace

int main(int argc, char** argv) {
  Format format = Format::automatic;
  int only = 0;
  bool show = false, analyse = false, to_source = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--format" && i + 1 < argc) {
      std::string f = argv[++i];
      if (f == "auto") format = Format::automatic;
      else if (f == "game") format = Format::game;
      else if (f == "user") format = Format::user;
      else if (f == "source") format = Format::source;
      else { usage(); return 2; }
    } else if (a == "--stage" && i + 1 < argc) {
      only = std::atoi(argv[++i]);
      if (only < 1) { usage(); return 2; }
    } else if (a == "--show") {
      show = true;
    } else if (a == "--analyse") {
      analyse = true;
    } else if (a == "--to-source") {
      to_source = true;
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usage();
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path) { usage(); return 2; }

  StageSet set;
  std::vector<Diagnostic> errors;
  bool well_formed = read_stage_file(path, format, set, errors);
  const std::string shown = printable(path);
  std::set<int> bad;
  for (const Diagnostic& d : errors) {
    std::fprintf(stderr, "%s: %s%s\n", shown.c_str(), d.warning ? "warning: " : "", format_diagnostic(d).c_str());
    if (!d.warning) bad.insert(d.stage);
  }
  if (to_source) {
    std::fputs(write_source(set).c_str(), stdout);
    return well_formed ? 0 : 1;
  }
  if (only > int(set.stages.size())) {
    std::fprintf(stderr, "%s: stage %d: not in the file (%zu stages read)\n", shown.c_str(), only, set.stages.size());
    return 1;
  }
  bool all_ok = bad.empty() || (only > 0 && !bad.count(only) && !bad.count(0));
  for (int n = 1; n <= int(set.stages.size()); ++n) {
    if (only && n != only) continue;
    const Stage& s = set.stages[n - 1];
    if (bad.count(n)) {
      std::printf("stage %d: not well formed\n", n);
      all_ok = false;
      continue;
    }
    Solution sol = solve_stage(s);
    if (!sol.searched) {
      std::printf("stage %d: not searched (more than 40 items and switches)\n", n);
      all_ok = false;
      continue;
    }
    if (sol.solvable)
      std::printf("stage %d: solvable, %d actions: %s (%ld states)\n", n, sol.actions, sol.moves.c_str(), sol.states);
    else
      std::printf("stage %d: not solvable (%ld states)\n", n, sol.states);
    if (!sol.solvable) all_ok = false;
    if (analyse) {
      Analysis an = analyse_stage(s);
      std::printf("  reachable %ld, dead ends %ld, losing actions %ld\n", an.reachable, an.dead_ends, an.misses);
      if (sol.solvable) {
        Rules rules(s);
        Replay r = replay(s, sol.moves);
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x)
            if (s.cell[y][x] == kSwitch && !rules.taken_at(r.state, x, y))
              std::printf("  switch at column %d, row %d is not used by the solution\n", x, y);
      }
    }
    if (show && sol.solvable) {
      Rules rules(s);
      PlayState st = rules.start();
      std::printf("  start\n");
      show_state(rules, st);
      for (char a : sol.moves) {
        Outcome o = rules.apply(st, a);
        std::printf("  %c%s\n", a, o == Outcome::clear ? " -> clear" : "");
        if (o == Outcome::rest) show_state(rules, st);
      }
    }
  }
  if (only == 0 && !well_formed) all_ok = false;
  return all_ok ? 0 : 1;
}
