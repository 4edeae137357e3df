// second-solver: checks Vextor2's stage files (or their source) and finds the least keys
// that clear each stage.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "second_limits.h"
#include "second_rules.h"
#include "second_source.h"

using namespace second;

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: second-solver [--show] [--analyse] [--table] FILE...\n"
               "FILE is a stage file (stageN.dat) or a stage source. Prints one line per stage:\n"
               "solvable or not, the least keys (R L walk, T turn; the first key after a start\n"
               "is the one the game ignores) and the resting states explored. Exit 0 only when\n"
               "every stage is well formed, walled in and solvable. --table (with --analyse)\n"
               "ends with the measures as the README's table of stages.\n");
}

struct Entry {
  std::string name;
  v2::StageFile file;
  std::string title, kind, idea;  // from a source; a stage file has only its name
};

void show(const Model& model, const Rest& r) {
  std::printf("  falls %s%s\n", r.fall > 0 ? "down" : "up", model.yellow_parity(r) ? ", 2 and 3 swapped" : "");
  for (int y = 1; y < ROWS; ++y) {
    std::printf("  ");
    for (int x = 1; x < COLUMNS; ++x) std::putchar(x == r.x && y == r.y ? '@' : source_char(model.code(r, x, y)));
    std::putchar('\n');
  }
}

struct Measured {
  size_t keys;
  Analysis an;
  int apart;  // cells to the nearest other stage, mirrored and flipped too
  const Entry* entry;
};

std::string share(double s) {
  char text[32];
  if (s >= 0.9995) return "100%";
  std::snprintf(text, sizeof text, s >= 0.01 ? "%.0f%%" : "%.2g%%", 100 * s);
  return text;
}

// One row per stage: number, title, family, idea, keys, decisions, traps, late wrong moves,
// random clears, dead ends, cells apart.
void table(const std::vector<Measured>& m) {
  std::printf(
      "| # | Stage | Family | Idea | Keys | Decisions | Traps | Late | Random | Dead | Apart |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t n = 0; n < m.size(); ++n) {
    const Analysis& an = m[n].an;
    const Entry& e = *m[n].entry;
    std::printf("| %zu | %s | %s | %s | %zu | %d | %d | %ld | %s | %.0f%% | %d |\n", n + 1,
                (e.title.empty() ? e.name : e.title).c_str(), e.kind.c_str(), e.idea.c_str(), m[n].keys, an.decisions,
                an.trap_points, an.late_wrong_moves, share(an.random_clears).c_str(),
                an.reachable ? 100.0 * an.dead_ends / an.reachable : 0.0, m[n].apart);
  }
}

// How the measures rise over the stages in the order given.
void summarise(const std::vector<Measured>& m) {
  std::vector<double> keys, decisions, random;
  for (const Measured& s : m) {
    keys.push_back(double(s.keys));
    decisions.push_back(s.an.decisions);
    random.push_back(s.an.random_clears);
  }
  std::printf("rank correlation with the stage number: least keys %+.2f, decisions %+.2f, random clears %+.2f\n",
              rank_correlation(keys), rank_correlation(decisions), rank_correlation(random));
  std::vector<double> rare;
  for (double r : random) rare.push_back(rarity(r));
  for (int n : below_running_median(rare, RISE_WINDOW, RARITY_SLACK))
    std::printf(
        "stage %d: random play clears it %.3g%%, more than %g powers of ten less rare than the median of the %d before "
        "it\n",
        n, 100 * random[size_t(n - 1)], RARITY_SLACK, RISE_WINDOW);
  for (int n : below_running_median(keys, RISE_WINDOW, KEYS_SLACK))
    std::printf("stage %d: %g keys, more than %g fewer than the median of the %d before it\n", n, keys[size_t(n - 1)],
                KEYS_SLACK, RISE_WINDOW);
  for (int n : below_running_median(decisions, RISE_WINDOW, DECISIONS_SLACK))
    std::printf("stage %d: %g decisions, more than %g fewer than the median of the %d before it\n", n,
                decisions[size_t(n - 1)], DECISIONS_SLACK, RISE_WINDOW);
}

}  // namespace

int main(int argc, char** argv) {
  bool show_steps = false, analysis = false, as_table = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--show") show_steps = true;
    else if (a == "--analyse") analysis = true;
    else if (a == "--table") analysis = as_table = true;
    else if (a == "-h" || a == "--help") { usage(); return 0; }
    else if (!a.empty() && a[0] == '-') { usage(); return 2; }
    else paths.push_back(a);
  }
  if (paths.empty()) { usage(); return 2; }

  bool all_ok = true;
  std::vector<Entry> entries;
  for (const std::string& path : paths) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dat") == 0) {
      Entry e;
      e.name = path;
      v2::StageFileRefusal refusal;
      if (!v2::read_stage_file(path, e.file, refusal)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), v2::stage_file_refusal_text(refusal).c_str());
        all_ok = false;
        continue;
      }
      entries.push_back(e);
    } else {
      std::vector<SourceStage> stages;
      std::vector<std::string> errors;
      if (!read_source_file(path, stages, errors)) all_ok = false;
      for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      for (size_t n = 0; n < stages.size(); ++n)
        entries.push_back({path + ": stage " + std::to_string(n + 1), stages[n].file, stages[n].title, stages[n].kind,
                           stages[n].idea});
    }
  }

  std::vector<Measured> measures;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    Model model(e.file);
    std::vector<std::string> problems = model.problems();
    for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", e.name.c_str(), p.c_str());
    if (!problems.empty()) {
      all_ok = false;
      continue;
    }
    Solution sol = solve(model);
    if (!sol.searched) {
      std::fprintf(stderr, "%s: not searched (more than %ld resting states)\n", e.name.c_str(), MAX_STATES);
      all_ok = false;
      continue;
    }
    if (sol.leaves_grid) {
      std::fprintf(stderr, "%s: the character leaves the grid at (%d, %d) after %s: wall the stage in\n",
                   e.name.c_str(), sol.outside.x, sol.outside.y, sol.to_outside.c_str());
      all_ok = false;
    }
    if (sol.solvable)
      std::printf("%s: solvable, %zu keys: %s (%ld states)\n", e.name.c_str(), sol.keys.size(), sol.keys.c_str(),
                  sol.states);
    else
      std::printf("%s: not solvable (%ld states)\n", e.name.c_str(), sol.states);
    all_ok = all_ok && sol.solvable;

    if (analysis) {
      Analysis an = analyse(model, sol, RANDOM_KEYS);
      std::printf("  random play clears %.3g%% within %d keys, half the time within %s keys\n", 100 * an.random_clears,
                  RANDOM_KEYS,
                  an.random_half ? std::to_string(an.random_half).c_str()
                                 : ("more than " + std::to_string(RANDOM_KEYS)).c_str());
      std::printf("  dead ends %ld of %ld reachable resting states (%.0f%%)%s\n", an.dead_ends, an.reachable,
                  an.reachable ? 100.0 * an.dead_ends / an.reachable : 0.0,
                  an.reachable && double(an.dead_ends) / an.reachable > MAX_DEAD_END_SHARE ? ": too many" : "");
      std::printf(
          "  decisions %d on the least solution (%d of them traps); wrong moves into dead ends %ld, %ld of "
          "them with a star still to take\n",
          an.decisions, an.trap_points, an.wrong_moves, an.late_wrong_moves);
      std::printf("  least solution %s\n", an.one_key ? "is one repeated key" : "mixes keys");
      if (!an.first_trap.empty()) {
        std::printf("  first trap on it: %s (the keys before '+', then the wrong one)\n", an.first_trap.c_str());
        if (show_steps) {
          std::string keys = an.first_trap;
          keys.erase(keys.find('+'), 1);
          Replay trapped = replay(model, keys);
          std::printf("  where the wrong key leaves it, with no way left to clear:\n");
          show(model, trapped.state);
        }
      }
      if (!model.start_stands()) std::printf("  the start does not stand: entering after a clear makes it fall\n");
      int nearest = -1, apart = 0;
      for (size_t j = 0; j < entries.size(); ++j) {
        if (j == i) continue;
        int d = cells_apart_turned(e.file, entries[j].file);
        if (nearest < 0 || d < apart) nearest = int(j), apart = d;
      }
      if (nearest >= 0)
        std::printf("  nearest (mirrored and flipped too): %s, %d cells apart%s\n", entries[nearest].name.c_str(),
                    apart, apart < MIN_CELLS_APART ? ": a near copy" : "");
      measures.push_back({sol.keys.size(), an, apart, &e});
    }
    if (show_steps && sol.solvable) {
      Rest r = model.start();
      std::printf("  start\n");
      show(model, r);
      for (char key : sol.keys) {
        bool wasted = r.wasted;
        Outcome o = model.apply(r, key);
        std::printf("  %c%s%s%s\n", key, wasted ? " (ignored: first key)" : "", o == Outcome::miss ? " -> miss" : "",
                    o == Outcome::clear ? " -> clear" : "");
        if (o != Outcome::clear && !wasted) show(model, r);
      }
    }
  }
  if (analysis && measures.size() > 1) summarise(measures);
  if (as_table) table(measures);
  return all_ok ? 0 : 1;
}
