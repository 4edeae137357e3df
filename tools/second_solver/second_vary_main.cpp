// second-vary: design aid. Starting from a drawn stage, tries random changes of one to three
// cells or a short run with the given codes (now and then a new start), keeps what leaves it valid
// and scores better (longer least solution, more decisions, rarer random clears; with --deep
// also dead ends that a wrong move reaches while stars are still to take), taking a worse
// change now and then early on so the search can leave a local best. Then it empties the
// walls and spikes the result does not need and prints it in source form. TRIES 0 only tidies.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "second_limits.h"
#include "second_rules.h"
#include "second_source.h"

using namespace second;

namespace {

constexpr long MAX_DESIGN_STATES = 20000;      // larger stages take too long to score in a search
constexpr double MAX_DESIGN_DEAD_SHARE = 0.6;  // kept under the shipped limit, for a margin

struct Scored {
  double score = -1;  // negative when the stage breaks a limit
  size_t keys = 0;
  Analysis an;
};

struct Aim {
  bool deep = false;   // also score dead ends
  int keys = 40;       // least keys beyond this count against the stage
  int stars = 48;      // at most this many stars
  double clutter = 0;  // taken off the score for each wall or spike inside the border
  double lone = 0;     // taken off again for each of them with no like neighbour beside or above
};

Scored score(const v2::StageFile& f, const Aim& aim) {
  Scored out;
  Model model(f);
  if (model.stars() > aim.stars) return out;
  if (!model.problems().empty() || !model.start_stands()) return out;
  Solution sol = solve(model);
  if (!sol.searched || !sol.solvable || sol.leaves_grid || sol.states > MAX_DESIGN_STATES) return out;
  Analysis an = analyse(model, sol, RANDOM_KEYS);
  if (an.one_key || double(an.dead_ends) > MAX_DESIGN_DEAD_SHARE * double(an.reachable)) return out;
  double rarity = std::min(5.0, -std::log10(std::max(an.random_clears, 1e-12)));
  const double keys = double(sol.keys.size());
  out.score = (keys <= aim.keys ? keys : aim.keys - 3 * (keys - aim.keys)) + 2 * an.decisions + 4 * rarity;
  if (aim.deep) {
    out.score += 3 * std::min(an.trap_points, 4) + 3 * std::min(an.late_wrong_moves, 6L);
    // A trap a few moves in is a better puzzle than one beside the start.
    if (!an.first_trap.empty()) out.score += std::min(double(an.first_trap.size()) - 2, 8.0);
  }
  for (int y = 2; y < v2::STAGE_FILE_ROWS; ++y)
    for (int x = 2; x < v2::STAGE_FILE_COLUMNS; ++x) {
      int c = f.tile(x, y);
      if (c < WALL || c > SPIKES_BOTH) continue;
      out.score -= aim.clutter;
      // Walls and spikes read as drawn when they come in runs, as scattered noise when alone.
      bool like = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) like = like || f.tile(x + dx, y + dy) == c;
      if (!like) out.score -= aim.lone;
    }
  out.keys = sol.keys.size();
  out.an = an;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Aim aim;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--deep") aim.deep = true;
    else if (a == "--keys" && i + 1 < argc) aim.keys = std::atoi(argv[++i]);
    else if (a == "--stars" && i + 1 < argc) aim.stars = std::atoi(argv[++i]);
    else if (a == "--clutter" && i + 1 < argc) aim.clutter = std::atof(argv[++i]);
    else if (a == "--lone" && i + 1 < argc) aim.lone = std::atof(argv[++i]);
    else args.push_back(a);
  }
  if (args.size() < 3) {
    std::fprintf(stderr,
                 "usage: second-vary [--deep] [--keys N] [--stars N] [--clutter W] [--lone W]\n"
                 "                   SOURCE STAGE CODES [TRIES [SEED]]\n"
                 "CODES are the picture characters a change may write, e.g. '.#^v'; --keys is\n"
                 "the least solution's length to aim at, --stars the most stars allowed; --clutter\n"
                 "is what each wall or spike inside the border costs, --lone what one with no\n"
                 "like neighbour costs on top.\n");
    return 2;
  }
  std::vector<SourceStage> stages;
  std::vector<std::string> errors;
  if (!read_source_file(args[0], stages, errors)) {
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  int n = std::atoi(args[1].c_str());
  if (n < 1 || n > int(stages.size())) {
    std::fprintf(stderr, "second-vary: %s holds stages 1 to %zu, not %s\n", args[0].c_str(), stages.size(),
                 args[1].c_str());
    return 2;
  }
  std::string codes = args[2];
  int tries = args.size() > 3 ? std::atoi(args[3].c_str()) : 2000;
  std::mt19937 rng(args.size() > 4 ? uint32_t(std::atoi(args[4].c_str())) : 1u);
  SourceStage s = stages[n - 1];
  Scored now = score(s.file, aim), best = now;
  v2::StageFile best_file = s.file;
  std::fprintf(stderr, "start score %.1f\n", best.score);
  const std::string all = ".#^vxY*";
  for (int t = 0; t < tries; ++t) {
    v2::StageFile f = s.file;
    if (rng() % 8 == 0) {
      f.ChX = int16_t(2 + rng() % 8);
      f.ChY = int16_t(2 + rng() % 6);
      f.tiles[f.ChY - 1][f.ChX - 1] = 0;
    } else if (rng() % 2 == 0) {
      // A run of two to four cells in a row or a column, as walls and spike rows are drawn.
      const int16_t code = int16_t(all.find(codes[rng() % codes.size()]));
      const bool across = rng() % 2 == 0;
      int x = 2 + int(rng() % 8), y = 2 + int(rng() % 6);
      for (int k = 2 + int(rng() % 3); k > 0 && x <= 9 && y <= 7; --k, across ? ++x : ++y)
        if (x != f.ChX || y != f.ChY) f.tiles[y - 1][x - 1] = code;
    } else {
      int changes = 1 + int(rng() % 3);
      for (int k = 0; k < changes; ++k) {
        int x = 2 + int(rng() % 8), y = 2 + int(rng() % 6);
        if (x == f.ChX && y == f.ChY) continue;
        f.tiles[y - 1][x - 1] = int16_t(all.find(codes[rng() % codes.size()]));
      }
    }
    Scored sc = score(f, aim);
    if (sc.score < 0) continue;
    // Worse changes pass less often as the search goes on.
    double heat = 2.0 * (1 - double(t) / tries);
    bool take = sc.score >= now.score || (heat > 0 && std::uniform_real_distribution<double>(0, 1)(rng) <
                                                          std::exp((sc.score - now.score) / heat));
    if (!take) continue;
    now = sc;
    s.file = f;
    if (sc.score > best.score) {
      best = sc;
      best_file = f;
    }
  }
  s.file = best_file;
  // Tidy: empty every wall or spike the result does not need, so what is left shows the idea.
  for (int y = 2; y <= 7; ++y)
    for (int x = 2; x <= 9; ++x) {
      int c = s.file.tile(x, y);
      if (c < 1 || c > 4) continue;
      v2::StageFile f = s.file;
      f.tiles[y - 1][x - 1] = 0;
      Scored sc = score(f, aim);
      if (sc.score >= best.score) {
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
  std::fprintf(stderr,
               "score %.1f, %zu keys: %s; decisions %d (traps %d), random clears %.3g%%, dead ends %ld of %ld, "
               "late wrong moves %ld\n",
               best.score, sol.keys.size(), sol.keys.c_str(), best.an.decisions, best.an.trap_points,
               100 * best.an.random_clears, best.an.dead_ends, best.an.reachable, best.an.late_wrong_moves);
  return 0;
}
