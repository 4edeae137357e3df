// picgen PALETTE.txt PICTURES_DIR|SCRIPT.txt OUT_DIR
// Draws every picture listed in PICTURES_DIR/pictures.txt (or in the script named) into OUT_DIR
// as 8-bit BMP files, or as PNG files with index 0 transparent when FILE ends in ".png" (the
// desktop's icons). The script names the font and the grid-art files (relative to its folder),
// defines text styles, and holds one block per picture:
//   picture FILE W H
//     fill C | rect X1 Y1 X2 Y2 C | disc CX CY R C | gradient X1 Y1 X2 Y2 C1 C2 ...
//     plate X1 Y1 X2 Y2 R fill=C1,C2.. light=C dark=C edge=C
//     stars X1 Y1 X2 Y2 COUNT SEED C1 C2 ...
//     art NAME X Y [scale=K] [shrink=K]       (keyed: index 0 leaves what is below; shrink keeps
//                                             the colour most of each K x K block shows)
//     mask NAME X Y [scale=K]                 the art's mask: white where it is clear, index 0 elsewhere
//     text X Y left|center|right SCALE "TEXT" [style=S] [fill=..] [outline=C] [shadow=C] [highlight=C]
//     lens circle CX CY R width=W ramp=NAME plate=C1,C2 rim=C
//     lens rounded X1 Y1 X2 Y2 R width=W ramp=NAME plate=C1,C2 rim=C
//   end
// Colours are palette references (NAME:k, #rrggbb, an index, or clear).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "artlib.h"

namespace {

using art::Image;

struct Ctx {
  art::Palette pal;
  art::Font font;
  art::ArtBook book;
  std::map<std::string, std::map<std::string, std::string>> styles;
  std::string file;
  int line = 0;
  std::string err;
  bool fail(const std::string& m) {
    err = file + ":" + std::to_string(line) + ": " + m;
    return false;
  }
};

// Words of a command line; "quoted text" is one word (without the quotes).
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(uint8_t(line[i]))) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#' && (i + 1 >= line.size() || line[i + 1] == ' ')) break;
    if (line[i] == '"') {
      size_t j = line.find('"', i + 1);
      if (j == std::string::npos) j = line.size();
      out.push_back(line.substr(i + 1, j - i - 1));
      i = j + 1;
    } else {
      size_t j = i;
      while (j < line.size() && !std::isspace(uint8_t(line[j]))) ++j;
      out.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

// Splits "key=value" words off the end of a command.
std::map<std::string, std::string> options(std::vector<std::string>& w) {
  std::map<std::string, std::string> o;
  std::vector<std::string> rest;
  for (auto& s : w) {
    size_t eq = s.find('=');
    if (eq != std::string::npos && eq > 0 && s.find(' ') == std::string::npos)
      o[s.substr(0, eq)] = s.substr(eq + 1);
    else
      rest.push_back(s);
  }
  w = rest;
  return o;
}

bool colour(Ctx& c, const std::string& ref, int& out) {
  std::string e;
  out = c.pal.index(ref, &e);
  return out >= 0 || c.fail(e);
}

bool colour_list(Ctx& c, const std::string& refs, std::vector<int>& out) {
  out.clear();
  std::stringstream ss(refs);
  std::string r;
  while (std::getline(ss, r, ',')) {
    int v;
    if (!colour(c, r, v)) return false;
    out.push_back(v);
  }
  return !out.empty() || c.fail("empty colour list");
}

bool integer(Ctx& c, const std::string& s, int& v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return c.fail("not a number: " + s);
  v = int(x);
  return true;
}

// 4 x 4 ordered dither threshold in 0..1.
double bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Colour at position t (0..1) along a list, dithered between neighbours.
int along(const std::vector<int>& cs, double t, int x, int y) {
  if (cs.size() == 1) return cs[0];
  double p = std::clamp(t, 0.0, 1.0) * double(cs.size() - 1);
  int i = std::min(int(p), int(cs.size()) - 2);
  return (p - i) > bayer(x, y) ? cs[size_t(i) + 1] : cs[size_t(i)];
}

double rounded_sdf(double x, double y, double x1, double y1, double x2, double y2, double r) {
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  double hx = (x2 - x1) / 2 - r, hy = (y2 - y1) / 2 - r;
  double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - r;
}

bool draw_text(Ctx& c, Image& img, std::vector<std::string> w) {
  auto o = options(w);
  if (w.size() != 6) return c.fail("text X Y ALIGN SCALE \"TEXT\" [options]");
  if (o.count("style")) {
    auto it = c.styles.find(o["style"]);
    if (it == c.styles.end()) return c.fail("unknown style " + o["style"]);
    for (auto& kv : it->second)
      if (!o.count(kv.first)) o[kv.first] = kv.second;
  }
  int x, y, scale;
  if (!integer(c, w[1], x) || !integer(c, w[2], y) || !integer(c, w[4], scale)) return false;
  int tw, th;
  auto mask = art::text_mask(c.font, w[5], scale, tw, th);
  if (w[3] == "center")
    x -= tw / 2;
  else if (w[3] == "right")
    x -= tw;
  else if (w[3] != "left")
    return c.fail("align is left, center or right");
  auto ink = [&](int i, int j) { return i >= 0 && j >= 0 && i < tw && j < th && mask[size_t(j) * tw + i]; };
  auto near_ink = [&](int i, int j) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ink(i + dx, j + dy)) return true;
    return false;
  };
  std::vector<int> fill{255};
  int outline = -1, shadow = -1, highlight = -1;
  if (o.count("fill") && !colour_list(c, o["fill"], fill)) return false;
  if (o.count("outline") && !colour(c, o["outline"], outline)) return false;
  if (o.count("shadow") && !colour(c, o["shadow"], shadow)) return false;
  if (o.count("highlight") && !colour(c, o["highlight"], highlight)) return false;
  int sd = scale > 2 ? 2 : 1;
  if (shadow >= 0)
    for (int j = -1; j <= th; ++j)
      for (int i = -1; i <= tw; ++i)
        if (near_ink(i, j) || ink(i, j)) img.set(x + i + sd, y + j + sd, shadow);
  if (outline >= 0)
    for (int j = -1; j <= th; ++j)
      for (int i = -1; i <= tw; ++i)
        if (!ink(i, j) && near_ink(i, j)) img.set(x + i, y + j, outline);
  for (int j = 0; j < th; ++j)
    for (int i = 0; i < tw; ++i) {
      if (!ink(i, j)) continue;
      int col = fill[size_t(std::min<int>(int(fill.size()) - 1, j * int(fill.size()) / th))];
      if (highlight >= 0 && !ink(i, j - 1) && scale > 1) col = highlight;
      img.set(x + i, y + j, col);
    }
  return true;
}

// A bevelled bezel around a window: outside it a plate, inside it transparent (index 0).
bool draw_lens(Ctx& c, Image& img, std::vector<std::string> w) {
  auto o = options(w);
  std::function<double(double, double)> sdf;
  if (w.size() == 5 && w[1] == "circle") {
    int cx, cy, r;
    if (!integer(c, w[2], cx) || !integer(c, w[3], cy) || !integer(c, w[4], r)) return false;
    sdf = [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
  } else if (w.size() == 7 && w[1] == "rounded") {
    int v[5];
    for (int i = 0; i < 5; ++i)
      if (!integer(c, w[size_t(2 + i)], v[i])) return false;
    sdf = [=](double x, double y) { return rounded_sdf(x, y, v[0], v[1], v[2], v[3], v[4]); };
  } else {
    return c.fail("lens circle CX CY R | lens rounded X1 Y1 X2 Y2 R, then options");
  }
  int width = 8, rim = -1;
  if (o.count("width") && !integer(c, o["width"], width)) return false;
  if (o.count("rim") && !colour(c, o["rim"], rim)) return false;
  auto ramp_it = c.pal.ramps.find(o.count("ramp") ? o["ramp"] : "steel");
  if (ramp_it == c.pal.ramps.end()) return c.fail("unknown ramp");
  const std::vector<int>& ramp = ramp_it->second;
  std::vector<int> plate{ramp[2]};
  if (o.count("plate") && !colour_list(c, o["plate"], plate)) return false;
  const double lx = -0.7071, ly = -0.7071;  // light from the top left
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // Pixel centres; the window edge is where the distance crosses 0.
      double d = sdf(x + 0.5, y + 0.5);
      if (d < 0) {
        img.set(x, y, 0);
        continue;
      }
      if (d < 1.0 && rim >= 0) {
        img.set(x, y, rim);
        continue;
      }
      double e = 0.6;
      double nx = (sdf(x + 0.5 + e, y + 0.5) - sdf(x + 0.5 - e, y + 0.5)) / (2 * e);
      double ny = (sdf(x + 0.5, y + 0.5 + e) - sdf(x + 0.5, y + 0.5 - e)) / (2 * e);
      double facing = nx * lx + ny * ly;  // > 0 where the outward normal points at the light
      if (d < width) {
        // Inner slope rises away from the window, outer slope falls to the plate.
        double u = d / width;
        double lit = u < 0.55 ? -facing * 0.9 : facing;
        double level = 0.55 + 0.42 * lit - (u < 0.12 ? 0.2 : 0.0);
        int k = std::clamp(int(level * (ramp.size() - 1) + bayer(x, y) - 0.5 + 0.5), 0, int(ramp.size()) - 1);
        img.set(x, y, ramp[size_t(k)]);
      } else if (d < width + 1.0) {
        img.set(x, y, ramp[1]);  // the groove where the bezel meets the plate
      } else {
        // Plate: a soft diagonal sheen, dithered.
        double t = 0.5 + 0.5 * std::sin((x + y) * 0.018 + 0.6);
        img.set(x, y, along(plate, t, x, y));
      }
    }
  return true;
}

bool run_command(Ctx& c, Image& img, const std::vector<std::string>& w0) {
  std::vector<std::string> w = w0;
  const std::string& cmd = w[0];
  auto ints = [&](size_t from, size_t n, int* v) {
    if (w.size() < from + n) return c.fail(cmd + ": too few numbers");
    for (size_t i = 0; i < n; ++i)
      if (!integer(c, w[from + i], v[i])) return false;
    return true;
  };
  int v[6], col;
  if (cmd == "fill") {
    if (w.size() != 2 || !colour(c, w[1], col)) return c.fail("fill C");
    img.fill_rect(0, 0, img.w, img.h, col);
  } else if (cmd == "rect") {
    if (w.size() != 6 || !ints(1, 4, v) || !colour(c, w[5], col)) return c.fail("rect X1 Y1 X2 Y2 C");
    img.fill_rect(v[0], v[1], v[2], v[3], col);
  } else if (cmd == "disc") {
    if (w.size() != 5 || !ints(1, 3, v) || !colour(c, w[4], col)) return c.fail("disc CX CY R C");
    for (int y = v[1] - v[2]; y <= v[1] + v[2]; ++y)
      for (int x = v[0] - v[2]; x <= v[0] + v[2]; ++x)
        if ((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2] + v[2]) img.set(x, y, col);
  } else if (cmd == "gradient") {
    if (w.size() < 6 || !ints(1, 4, v)) return c.fail("gradient X1 Y1 X2 Y2 C1 C2 ...");
    std::vector<int> cs;
    for (size_t i = 5; i < w.size(); ++i) {
      if (!colour(c, w[i], col)) return false;
      cs.push_back(col);
    }
    for (int y = v[1]; y < v[3]; ++y)
      for (int x = v[0]; x < v[2]; ++x)
        img.set(x, y, along(cs, double(y - v[1]) / std::max(1, v[3] - v[1] - 1), x, y));
  } else if (cmd == "plate") {
    auto o = options(w);
    if (w.size() != 6 || !ints(1, 5, v)) return c.fail("plate X1 Y1 X2 Y2 R fill=.. light=.. dark=.. edge=..");
    std::vector<int> fill{255};
    int light = -1, dark = -1, edge = -1;
    if (o.count("fill") && !colour_list(c, o["fill"], fill)) return false;
    if (o.count("light") && !colour(c, o["light"], light)) return false;
    if (o.count("dark") && !colour(c, o["dark"], dark)) return false;
    if (o.count("edge") && !colour(c, o["edge"], edge)) return false;
    for (int y = v[1]; y < v[3]; ++y)
      for (int x = v[0]; x < v[2]; ++x) {
        double d = rounded_sdf(x + 0.5, y + 0.5, v[0], v[1], v[2], v[3], v[4]);
        if (d > 0) continue;
        int px = along(fill, double(y - v[1]) / std::max(1, v[3] - v[1] - 1), x, y);
        if (d > -1.0 && edge >= 0)
          px = edge;
        else if (d > -2.0) {
          // Light on the upper left half of the border, dark on the lower right.
          double t = (x - v[0]) / double(v[2] - v[0]) + (y - v[1]) / double(v[3] - v[1]);
          int b = t < 1.0 ? light : dark;
          if (b >= 0) px = b;
        }
        img.set(x, y, px);
      }
  } else if (cmd == "stars") {
    if (w.size() < 8 || !ints(1, 6, v)) return c.fail("stars X1 Y1 X2 Y2 COUNT SEED C1 ...");
    std::vector<int> cs;
    for (size_t i = 7; i < w.size(); ++i) {
      if (!colour(c, w[i], col)) return false;
      cs.push_back(col);
    }
    uint32_t s = uint32_t(v[5]) * 2654435761u + 1;
    auto rnd = [&](int n) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      return int(s % uint32_t(n));
    };
    for (int i = 0; i < v[4]; ++i) {
      int x = v[0] + rnd(std::max(1, v[2] - v[0])), y = v[1] + rnd(std::max(1, v[3] - v[1]));
      int k = rnd(int(cs.size()));
      img.set(x, y, cs[size_t(k)]);
      if (k == int(cs.size()) - 1 && rnd(3) == 0) {
        // The brightest few get a small cross.
        img.set(x - 1, y, cs[0]), img.set(x + 1, y, cs[0]), img.set(x, y - 1, cs[0]), img.set(x, y + 1, cs[0]);
      }
    }
  } else if (cmd == "art") {
    auto o = options(w);
    if (w.size() != 4 || !ints(2, 2, v)) return c.fail("art NAME X Y [scale=K] [shrink=K]");
    auto it = c.book.arts.find(w[1]);
    if (it == c.book.arts.end()) return c.fail("unknown art " + w[1]);
    int scale = 1, shrink = 1;
    if (o.count("scale") && !integer(c, o["scale"], scale)) return false;
    if (o.count("shrink") && !integer(c, o["shrink"], shrink)) return false;
    Image a = scale > 1 ? art::scale_up(it->second, scale) : it->second;
    img.blit(shrink > 1 ? art::scale_down(a, shrink) : a, v[0], v[1], true);
  } else if (cmd == "mask") {
    auto o = options(w);
    if (w.size() != 4 || !ints(2, 2, v)) return c.fail("mask NAME X Y [scale=K]");
    auto it = c.book.arts.find(w[1]);
    if (it == c.book.arts.end()) return c.fail("unknown art " + w[1]);
    int scale = 1;
    if (o.count("scale") && !integer(c, o["scale"], scale)) return false;
    const Image& a = scale > 1 ? art::scale_up(it->second, scale) : it->second;
    int white = c.pal.index("white");
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) img.set(v[0] + x, v[1] + y, a.get(x, y) == 0 ? white : 0);
  } else if (cmd == "text") {
    return draw_text(c, img, w);
  } else if (cmd == "lens") {
    return draw_lens(c, img, w);
  } else {
    return c.fail("unknown command " + cmd);
  }
  return true;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool write_picture(const Ctx& c, const std::string& path, const Image& img) {
  if (!ends_with(path, ".png")) return art::write_bmp8(path, img, c.pal);
  return art::write_png(path, img.w, img.h, art::to_rgba_keyed(img, c.pal.colours), true);
}

bool run(Ctx& c, const std::string& where, const std::string& out_dir) {
  const bool script = ends_with(where, ".txt");
  const size_t slash = where.find_last_of('/');
  const std::string dir = !script ? where : slash == std::string::npos ? "." : where.substr(0, slash);
  c.file = script ? where : dir + "/pictures.txt";
  std::ifstream in(c.file);
  if (!in) return c.fail("cannot open");
  std::string line;
  Image img;
  std::string out_name;
  bool in_picture = false;
  while (std::getline(in, line)) {
    ++c.line;
    auto w = tokens(line);
    if (w.empty()) continue;
    if (!in_picture) {
      if (w[0] == "font" && w.size() == 2) {
        if (!art::load_font(dir + "/" + w[1], c.font, c.err)) return false;
      } else if (w[0] == "arts") {
        for (size_t i = 1; i < w.size(); ++i)
          if (!art::load_art_file(dir + "/" + w[i], c.pal, c.book, c.err)) return false;
      } else if (w[0] == "style" && w.size() >= 2) {
        std::string name = w[1];
        w.erase(w.begin(), w.begin() + 2);
        c.styles[name] = options(w);
      } else if (w[0] == "picture" && w.size() == 4) {
        int pw, ph;
        if (!integer(c, w[2], pw) || !integer(c, w[3], ph)) return false;
        img = Image(pw, ph);
        out_name = w[1];
        in_picture = true;
      } else {
        return c.fail("unknown line");
      }
    } else if (w[0] == "end") {
      if (!write_picture(c, out_dir + "/" + out_name, img)) return c.fail("cannot write " + out_name);
      in_picture = false;
    } else if (!run_command(c, img, w)) {
      return false;
    }
  }
  return !in_picture || c.fail("picture without end");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picgen PALETTE.txt PICTURES_DIR|SCRIPT.txt OUT_DIR\n");
    return 2;
  }
  Ctx c;
  if (!art::load_palette_text(argv[1], c.pal, c.err) || !run(c, argv[2], argv[3])) {
    std::fprintf(stderr, "picgen: %s\n", c.err.c_str());
    return 1;
  }
  return 0;
}
