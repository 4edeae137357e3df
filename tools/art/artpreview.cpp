// artpreview FILE.bmp OUT.png [SCALE]
// artpreview --play GEN_DIR FONT.txt OUT.png [ANGLE] [LIGHT] [SCALE]
// artpreview --menu GEN_DIR FONT.txt OUT.png [SCALE]
// Renders a picture to PNG, or composes a play screen or menu the way the game draws them, so
// the art can be judged as a whole. A tool for people; the build does not run it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "artlib.h"

namespace {

using art::Image;

// A small stage showing every tile code; '.' empty, digits are tile codes.
const char* STAGE[20] = {
    "11111111111111111111", "1..2.....1.....2...1", "1.111...41...9.....1", "1.....5.....111..3.1",
    "1..6.......2.......1", "1.....111......7...1", "1.2......1.........1", "1...8....1..444....1",
    "1111...............1", "1.....2....1111..2.1", "1..1.......1.......1", "1..1..5.6..1...3...1",
    "1..1..8.7......111.1", "1......9.....2.....1", "1.2....111.........1", "1..........6.....2.1",
    "1...44.........1...1", "1.......1111...1...1", "1..2...............1", "11111111111111111111"};

int code_at(int gx, int gy) {
  int i = gx - 10, j = gy - 10;
  if (i < 0 || j < 0 || i >= 20 || j >= 20) return 0;
  char c = STAGE[j][i];
  return c == '.' ? 0 : c - '0';
}

// Copies a rectangle of src into dst at (x, y); keyed skips index 0.
void copy(Image& dst, int x, int y, const Image& src, int l, int t, int r, int b, bool keyed) {
  for (int j = t; j < b; ++j)
    for (int i = l; i < r; ++i) {
      uint8_t c = src.get(i, j);
      if (keyed && c == 0) continue;
      dst.set(x + i - l, y + j - t, c);
    }
}

// The view rotation in the game's integer form: 360-scaled sines, truncating divisions.
void rotate(Image& dst, const Image& src, int angle, int dx1, int dy1, int dx2, int dy2, int sx1, int sy1, int sx2,
            int sy2) {
  auto sine = [](int k) { return int(360.0 * std::sin(k * 6.28305307 / 360.0)); };
  int W = dx2 - dx1, H = dy2 - dy1, SW = sx2 - sx1, SH = sy2 - sy1;
  int hw = W >> 1, hh = H >> 1, ox = (W - SW) >> 1, oy = (H - SH) >> 1;
  int cosA = sine(angle + 90), sinA = sine(angle);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      int U = 360 * hw + (i - hw) * cosA - (j - hh) * sinA;
      int V = 360 * hh + (i - hw) * sinA + (j - hh) * cosA;
      int su = U / 360 - ox, sv = V / 360 - oy;
      if (su >= 0 && su < SW && sv >= 0 && sv < SH) dst.set(dx1 + i, dy1 + j, src.get(sx1 + su, sy1 + sv));
    }
}

void text(Image& img, const art::Font& f, int x, int y, const std::string& s, int col) {
  int w, h;
  auto m = art::text_mask(f, s, 1, w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (m[size_t(j) * w + i]) img.set(x + i, y + j, col);
}

bool load(const std::string& path, Image& img, std::array<art::Rgb, 256>& pal) {
  if (art::read_bmp8(path, img, pal)) return true;
  std::fprintf(stderr, "artpreview: cannot read %s\n", path.c_str());
  return false;
}

int play(const std::string& gen, const std::string& font_path, const std::string& out, int angle, int light,
         int scale) {
  std::array<art::Rgb, 256> pal;
  Image sheet, frame, scratch;
  art::Font font;
  std::string err;
  if (!load(gen + "/data/pic02.bmp", sheet, pal) || !load(gen + "/data/pic0" + std::to_string(4 + light) + ".bmp", frame, pal))
    return 1;
  if (!art::load_font(font_path, font, err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
  // Screen: what the previous frame left is unknown; grey stripes make unsampled pixels show.
  Image screen(320, 240, 0);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) screen.set(x, y, ((x + y) / 6) % 2 ? 8 : 0);
  Image canvas(250, 240, 0);
  int px = 12, py = 17;  // piece cell in grid coordinates, resting on a wall
  for (int j = py - 6; j <= py + 6; ++j)
    for (int i = px - 6; i <= px + 6; ++i) {
      int c = code_at(i, j);
      copy(canvas, 110 + 20 * (i - px), 110 + 20 * (j - py), sheet, 20 * c, 0, 20 * c + 20, 20, false);
    }
  rotate(screen, canvas, angle, 0, 0, 240, 240, 0, 0, 240, 240);
  copy(screen, 0, 0, frame, 0, 0, 240, 240, true);
  copy(screen, 110, 112, sheet, 80, 40, 100, 60, true);  // facing +1, standing
  copy(screen, 240, 0, sheet, 0, 60, 80, 100, false);
  text(screen, font, 258, 44, "STAGE 12", 255);
  int turns[3] = {3, 10, 1};
  for (int k = 0; k < 3; ++k) {
    copy(screen, 260, 60 + 20 * k, sheet, 120 + 20 * k, 40, 140 + 20 * k, 60, true);
    int n = turns[k];
    copy(screen, 285, 60 + 20 * k, sheet, 20 * n - 20, 20, 20 * n, 40, true);
  }
  copy(screen, 260, 130, sheet, 180, 40, 200, 60, true);
  copy(screen, 285, 130, sheet, 20 * 7 - 20, 20, 20 * 7, 40, true);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) {
      int c = code_at(10 + i, 10 + j);
      copy(screen, 240 + 4 * i, 160 + 4 * j, sheet, 80 + 4 * c, 60, 84 + 4 * c, 64, false);
    }
  int o = angle == 270 ? 1 : angle == 180 ? 2 : angle == 90 ? 3 : 0;
  copy(screen, 200 + 4 * px, 120 + 4 * py, sheet, 120 + 4 * o, 60, 124 + 4 * o, 64, false);
  return art::write_png(out, 320 * scale, 240 * scale, art::to_rgb(screen, pal, scale)) ? 0 : 1;
}

int menu(const std::string& gen, const std::string& font_path, const std::string& out, int scale) {
  std::array<art::Rgb, 256> pal;
  Image sheet, banner;
  art::Font font;
  std::string err;
  if (!load(gen + "/data/pic02.bmp", sheet, pal) || !load(gen + "/data/pic06.bmp", banner, pal)) return 1;
  if (!art::load_font(font_path, font, err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
  Image screen(320, 240, 0);
  copy(screen, 0, 30, banner, 0, 0, 320, 80, true);
  const char* lines[4] = {"START", "CONTINUE", "SOUND", "LIGHT"};
  for (int i = 0; i < 4; ++i) text(screen, font, 120, 130 + 20 * i + 2, lines[i], 255);
  text(screen, font, 170, 172, "ON", 75);
  text(screen, font, 170, 192, "6", 75);
  text(screen, font, 150, 102, "STAGEEDITOR + PLAYER", 255);  // where the editor's menu writes
  copy(screen, 105, 131 + 20, sheet, 190, 60, 200, 70, true);
  return art::write_png(out, 320 * scale, 240 * scale, art::to_rgb(screen, pal, scale)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--play") == 0)
    return play(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) % 360 : 0, argc > 6 ? std::atoi(argv[6]) & 1 : 0,
                argc > 7 ? std::atoi(argv[7]) : 1);
  if (argc >= 5 && std::strcmp(argv[1], "--menu") == 0)
    return menu(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 1);
  if (argc < 3) {
    std::fprintf(stderr, "usage: artpreview FILE.bmp OUT.png [SCALE] | --play GEN FONT OUT [ANGLE] [LIGHT] [SCALE] | --menu GEN FONT OUT [SCALE]\n");
    return 2;
  }
  Image img;
  std::array<art::Rgb, 256> pal;
  if (!load(argv[1], img, pal)) return 1;
  int scale = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  return art::write_png(argv[2], img.w * scale, img.h * scale, art::to_rgb(img, pal, scale)) ? 0 : 1;
}
