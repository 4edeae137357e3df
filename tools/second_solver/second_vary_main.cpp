// second-vary: design aid. Starting from a drawn stage, tries random changes of single
// cells with the given codes and keeps those that leave the stage valid and make its least
// solution longer without making it a trap, then empties the walls and spikes the result does
// not need; prints it in source form. TRIES 0 only tidies.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "second_limits.h"
#include "second_rules.h"
#include "second_source.h"

using namespace second;

namespace {

// Higher is better; negative when the stage breaks a limit.
double score(const v2::StageFile& f) {
  Model model(f);
  if (!model.problems().empty() || !model.start_stands()) return -1;
  Solution sol = solve(model);
  if (!sol.searched || !sol.solvable || sol.leaves_grid) return -1;
  Analysis an = analyse(model, sol, 60, RANDOM_KEYS);
  if (an.one_key || double(an.dead_ends) > 0.6 * an.reachable) return -1;
  return double(sol.keys.size()) + 8 * (1 - an.random_clears);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: second-vary SOURCE STAGE CODES [TRIES [SEED]]\n"
                         "CODES are the picture characters a change may write, e.g. '.#^v'.\n");
    return 2;
  }
  std::vector<SourceStage> stages;
  std::vector<std::string> errors;
  if (!read_source_file(argv[1], stages, errors)) {
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  int n = std::atoi(argv[2]);
  if (n < 1 || n > int(stages.size())) return 2;
  std::string codes = argv[3];
  int tries = argc > 4 ? std::atoi(argv[4]) : 2000;
  std::mt19937 rng(argc > 5 ? std::atoi(argv[5]) : 1);
  SourceStage s = stages[n - 1];
  double best = score(s.file);
  std::fprintf(stderr, "start score %.1f\n", best);
  for (int t = 0; t < tries; ++t) {
    v2::StageFile f = s.file;
    int changes = 1 + int(rng() % 2);
    for (int k = 0; k < changes; ++k) {
      int x = 2 + int(rng() % 8), y = 2 + int(rng() % 6);
      if (x == f.ChX && y == f.ChY) continue;
      char c = codes[rng() % codes.size()];
      std::string all = ".#^vxY*";
      f.tiles[y - 1][x - 1] = int16_t(all.find(c));
    }
    double sc = score(f);
    if (sc >= best) {
      best = sc;
      s.file = f;
    }
  }
  // Tidy: empty every wall or spike the result does not need, so what is left shows the idea.
  for (int y = 2; y <= 7; ++y)
    for (int x = 2; x <= 9; ++x) {
      int c = s.file.tile(x, y);
      if (c < 1 || c > 4) continue;
      v2::StageFile f = s.file;
      f.tiles[y - 1][x - 1] = 0;
      double sc = score(f);
      if (sc >= best) {
        best = sc;
        s.file = f;
      }
    }
  Model model(s.file);
  Solution sol = solve(model);
  std::printf("stage %s\nidea %s\nkind %s\n", s.title.c_str(), s.idea.c_str(), s.kind.c_str());
  for (int y = 1; y <= 8; ++y) {
    for (int x = 1; x <= 10; ++x)
      std::putchar(x == s.file.ChX && y == s.file.ChY ? '@' : source_char(s.file.tile(x, y)));
    std::putchar('\n');
  }
  std::fprintf(stderr, "score %.1f, %zu keys: %s\n", best, sol.keys.size(), sol.keys.c_str());
  return 0;
}
