// stage-solver: checks stage files and finds the least actions that clear each stage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "stage_quality.h"
#include "stage_solver.h"

using namespace stages;

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: stage-solver [--format auto|game|user|source] [--stage N] [--show] [--analyse]\n"
               "                    [--table] [--to-source] FILE\n"
               "Prints one line per stage: number, solvable or not, least actions, the actions\n"
               "(L R sideways, C X Z turns) and the resting states explored. The stages are played\n"
               "as the programs play them; findings that do not change that are warnings. Exit 0\n"
               "only when every stage read is well formed and solvable.\n"
               "--analyse adds per stage: reachable resting states, the share of them that are dead\n"
               "ends, the share of moves from winnable states that trap the piece unseen or lose\n"
               "the attempt, the random-play clear rate, the solution's most used key, the turns it\n"
               "uses of each allowance and the fewest that would do, and the nearest other stage;\n"
               "then every way the set falls short of the thresholds. --table prints the measures\n"
               "as the rows of a Markdown table.\n");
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

std::string percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100);
  return text;
}

double share(long part, long whole) { return whole > 0 ? double(part) / double(whole) : 0; }

// "C1/2": turns of a kind the least solution makes, of the allowance ("C3/∞" when unlimited).
std::string turn_use(const Stage& s, const StageMeasures& m, int k) {
  static const char kKey[3] = {'C', 'X', 'Z'};
  if (s.turns[k] <= 0) return "";
  std::string text = std::string(1, kKey[k]) + std::to_string(m.used[k]) + "/" +
                     (s.turns[k] >= kUnlimited ? "\u221e" : std::to_string(s.turns[k]));
  if (m.fewest[k] >= 0 && m.fewest[k] < s.turns[k]) text += " (" + std::to_string(m.fewest[k]) + " would do)";
  return text;
}

std::string turn_uses(const Stage& s, const StageMeasures& m) {
  std::string text;
  for (int k = 0; k < 3; ++k) {
    const std::string use = turn_use(s, m, k);
    if (!use.empty()) text += (text.empty() ? "" : " ") + use;
  }
  return text.empty() ? "none" : text;
}

void print_measures(const Stage& s, const StageMeasures& m) {
  const Analysis& an = m.analysis;
  if (!an.searched) {
    std::printf("  not analysed (more than 38 items and switches)\n");
    return;
  }
  std::printf("  reachable %ld, dead ends %ld (%s), moves from winnable states %ld: %s trap unseen, %s miss\n",
              an.reachable, an.dead_ends, percent(share(an.dead_ends, an.reachable)).c_str(), an.winnable_moves,
              percent(share(an.trapping_moves, an.winnable_moves)).c_str(),
              percent(share(an.missing_moves, an.winnable_moves)).c_str());
  std::printf("  random play clears %s, most used key %c %s%s, turns used %s", percent(an.random_clear_rate).c_str(),
              m.top_key ? m.top_key : '-', percent(m.top_share).c_str(), m.top_share >= kMostlyOneKey ? " (mostly one key)" : "",
              turn_uses(s, m).c_str());
  if (m.nearest > 0)
    std::printf(", nearest stage %d (%d of %d open cells differ)", m.nearest, m.nearest_cells, m.nearest_open);
  std::printf("\n");
}

void print_table(const StageSet& set, const std::vector<StageMeasures>& all) {
  for (const std::string& row : table_rows(set.stages, all)) std::printf("%s\n", row.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Format format = Format::automatic;
  int only = 0;
  bool show = false, analyse = false, to_source = false, table = false;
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
    } else if (a == "--table") {
      table = true;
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
  std::vector<StageMeasures> measures;
  if (analyse || table) measures = measure_stages(set.stages);
  if (table) {
    print_table(set, measures);
    return all_ok && well_formed ? 0 : 1;
  }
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
      std::printf("stage %d: not searched (more than 38 items and switches)\n", n);
      all_ok = false;
      continue;
    }
    if (sol.solvable)
      std::printf("stage %d: solvable, %d actions: %s (%ld states)\n", n, sol.actions, sol.moves.c_str(), sol.states);
    else
      std::printf("stage %d: not solvable (%ld states)\n", n, sol.states);
    if (!sol.solvable) all_ok = false;
    if (analyse) {
      print_measures(s, measures[size_t(n - 1)]);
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
  if (analyse && only == 0)
    for (const std::string& f : quality_faults(set.stages, measures)) std::printf("short of the thresholds: %s\n", f.c_str());
  if (only == 0 && !well_formed) all_ok = false;
  return all_ok ? 0 : 1;
}
