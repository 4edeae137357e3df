// palgen PALETTE.txt OUT.bmp [--report]
// Writes the palette picture: the 256 colours as a 16 x 16 swatch. With --report it also prints
// how far the mixes, inverses and gradient ramps the engine derives land from their targets.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "artlib.h"

namespace {

int d2(const art::Rgb& a, int r, int g, int b) { return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b); }

void report(const art::Palette& p) {
  auto worst = [&](auto target, int n, const char* what) {
    double sum = 0, mx = 0;
    for (int i = 0; i < n; ++i) {
      int r, g, b;
      target(i, r, g, b);
      int best = 1 << 30;
      for (int k = 0; k < 256; ++k) best = std::min(best, d2(p.colours[size_t(k)], r, g, b));
      double e = std::sqrt(double(best));
      sum += e;
      mx = std::max(mx, e);
    }
    std::printf("%-10s mean distance %6.2f  worst %6.2f\n", what, sum / n, mx);
  };
  const auto& c = p.colours;
  worst([&](int i, int& r, int& g, int& b) {
    int a = i / 256, q = i % 256;
    r = (c[a].r + c[q].r) >> 1, g = (c[a].g + c[q].g) >> 1, b = (c[a].b + c[q].b) >> 1;
  }, 65536, "blend");
  worst([&](int i, int& r, int& g, int& b) { r = 255 - c[i].r, g = 255 - c[i].g, b = 255 - c[i].b; }, 256, "inverse");
  auto up = [](int i) { return i < 128 ? 2 * i : 255; };
  auto lo = [](int i) { return i < 128 ? 0 : 2 * i - 256; };
  auto t1 = [](int i) { return i < 85 ? 3 * i : 255; };
  auto t2 = [](int i) { return i < 85 ? 0 : i < 170 ? 3 * (i - 85) : 255; };
  auto t3 = [](int i) { return i < 170 ? 0 : 3 * (i - 170); };
  for (int level = 1; level <= 13; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "ramp %d", level);
    worst([&](int i, int& r, int& g, int& b) {
      switch (level) {
        case 1: r = up(i), g = lo(i), b = lo(i); break;
        case 2: r = lo(i), g = up(i), b = lo(i); break;
        case 3: r = lo(i), g = lo(i), b = up(i); break;
        case 4: r = up(i), g = up(i), b = lo(i); break;
        case 5: r = up(i), g = lo(i), b = up(i); break;
        case 6: r = lo(i), g = up(i), b = up(i); break;
        case 7: r = g = b = i; break;
        case 8: r = t1(i), g = t2(i), b = t3(i); break;
        case 9: r = t1(i), g = t3(i), b = t2(i); break;
        case 10: r = t2(i), g = t1(i), b = t3(i); break;
        case 11: r = t3(i), g = t1(i), b = t2(i); break;
        case 12: r = t2(i), g = t3(i), b = t1(i); break;
        default: r = t3(i), g = t2(i), b = t1(i); break;
      }
    }, 256, name);
  }
  for (const auto& kv : p.ramps)
    std::printf("%-8s %3d..%3d\n", kv.first.c_str(), kv.second.front(), kv.second.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: palgen PALETTE.txt OUT.bmp [--report]\n");
    return 2;
  }
  art::Palette pal;
  std::string err;
  if (!art::load_palette_text(argv[1], pal, err)) {
    std::fprintf(stderr, "palgen: %s\n", err.c_str());
    return 1;
  }
  if (pal.colours[0].r || pal.colours[0].g || pal.colours[0].b) {
    std::fprintf(stderr, "palgen: index 0 must be black\n");
    return 1;
  }
  art::Image swatch(16, 16);
  for (int i = 0; i < 256; ++i) swatch.set(i % 16, i / 16, i);
  if (!art::write_bmp8(argv[2], swatch, pal)) {
    std::fprintf(stderr, "palgen: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc > 3 && std::strcmp(argv[3], "--report") == 0) report(pal);
  return 0;
}
