#include "artlib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace art {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    if (w[0] == '#' && (w.size() == 1 || w[1] == ' ')) break;
    out.push_back(w);
  }
  return out;
}

namespace {

// Strips a trailing "# comment" that is not a colour.
std::string strip_comment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i + 1 >= line.size() || line[i + 1] == ' ' || line[i + 1] == '#')) return line.substr(0, i);
  return line;
}

bool parse_hex(const std::string& s, Rgb& c) {
  if (s.size() != 7 || s[0] != '#') return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str() + 1, &end, 16);
  if (*end) return false;
  c = {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  return true;
}

int dist2(Rgb a, Rgb b) { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); }

void put16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, int(x & 0xffff));
  put16(v, int(x >> 16));
}
void put32be(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

bool write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written beside the target and renamed over it, so a failed run never leaves half a file.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int Palette::nearest(Rgb c) const {
  int best = 1 << 30, idx = 0;
  for (int i = 0; i < count; ++i) {
    int d = dist2(colours[i], c);
    if (d < best) best = d, idx = i;
  }
  return idx;
}

int Palette::index(const std::string& ref, std::string* err) const {
  if (ref == "clear") return 0;
  Rgb c;
  if (parse_hex(ref, c)) return nearest(c);
  if (!ref.empty() && std::all_of(ref.begin(), ref.end(), ::isdigit)) {
    int v = std::atoi(ref.c_str());
    if (v < 256) return v;
  }
  std::string name = ref;
  int k = 0;
  size_t colon = ref.find(':');
  if (colon != std::string::npos) {
    name = ref.substr(0, colon);
    k = std::atoi(ref.c_str() + colon + 1);
  }
  auto it = ramps.find(name);
  if (it == ramps.end() || k < 0 || k >= int(it->second.size())) {
    if (err) *err = "unknown colour '" + ref + "'";
    return -1;
  }
  return it->second[size_t(k)];
}

bool load_palette_text(const std::string& path, Palette& out, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  out = Palette{};
  std::string line;
  int lineno = 0;
  auto add = [&](const std::string& name, Rgb c) -> bool {
    if (out.count >= 256) {
      err = "more than 256 colours";
      return false;
    }
    out.ramps[name].push_back(out.count);
    out.colours[size_t(out.count++)] = c;
    return true;
  };
  while (std::getline(in, line)) {
    ++lineno;
    auto w = split_words(strip_comment(line));
    if (w.empty()) continue;
    auto fail = [&](const std::string& m) {
      err = path + ":" + std::to_string(lineno) + ": " + m;
      return false;
    };
    if (w.size() < 3) return fail("too few words");
    const std::string& name = w[1];
    if (out.ramps.count(name)) return fail("ramp '" + name + "' defined twice");
    if (w[0] == "colour" || w[0] == "colours") {
      for (size_t i = 2; i < w.size(); ++i) {
        Rgb c;
        if (!parse_hex(w[i], c)) return fail("bad colour " + w[i]);
        if (!add(name, c)) return fail(err);
      }
    } else if (w[0] == "ramp") {
      // ramp NAME N C0 C1 ... : N colours evenly spaced along the polyline, ends excluded.
      int n = std::atoi(w[2].c_str());
      std::vector<Rgb> pts;
      for (size_t i = 3; i < w.size(); ++i) {
        Rgb c;
        if (!parse_hex(w[i], c)) return fail("bad colour " + w[i]);
        pts.push_back(c);
      }
      if (n < 1 || pts.size() < 2) return fail("ramp needs a count and two colours");
      int segs = int(pts.size()) - 1;
      for (int j = 1; j <= n; ++j) {
        double t = double(j) / (n + 1) * segs;
        int s = std::min(int(t), segs - 1);
        double f = t - s;
        auto lerp = [&](int a, int b) { return int(std::lround(a + (b - a) * f)); };
        Rgb c{lerp(pts[s].r, pts[s + 1].r), lerp(pts[s].g, pts[s + 1].g), lerp(pts[s].b, pts[s + 1].b)};
        if (!add(name, c)) return fail(err);
      }
    } else if (w[0] == "fill") {
      // fill NAME N : N colours picked one by one as far as possible from all colours so far,
      // so that mixes and inverses of any two colours find a close match.
      int n = std::atoi(w[2].c_str());
      std::vector<Rgb> cand;
      for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 17)
          for (int b = 0; b <= 255; b += 17) cand.push_back({r, g, b});
      std::vector<int> md(cand.size(), 1 << 30);
      for (size_t i = 0; i < cand.size(); ++i)
        for (int p = 0; p < out.count; ++p) md[i] = std::min(md[i], dist2(cand[i], out.colours[size_t(p)]));
      for (int j = 0; j < n; ++j) {
        size_t best = size_t(std::max_element(md.begin(), md.end()) - md.begin());
        Rgb c = cand[best];
        if (!add(name, c)) return fail(err);
        for (size_t i = 0; i < cand.size(); ++i) md[i] = std::min(md[i], dist2(cand[i], c));
      }
    } else {
      return fail("unknown directive " + w[0]);
    }
  }
  if (out.count != 256) {
    err = path + ": " + std::to_string(out.count) + " colours, need 256";
    return false;
  }
  for (int i = 0; i < 256; ++i)
    for (int j = i + 1; j < 256; ++j)
      if (dist2(out.colours[size_t(i)], out.colours[size_t(j)]) == 0) {
        err = path + ": colours " + std::to_string(i) + " and " + std::to_string(j) + " are the same";
        return false;
      }
  return true;
}

void Image::fill_rect(int x1, int y1, int x2, int y2, int c) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) set(x, y, c);
}

void Image::blit(const Image& src, int x, int y, bool keyed) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i) {
      uint8_t c = src.px[size_t(j) * src.w + i];
      if (keyed && c == 0) continue;
      set(x + i, y + j, c);
    }
}

Image rotate_cw(const Image& src, int quarter_turns) {
  Image cur = src;
  for (int q = 0; q < ((quarter_turns % 4) + 4) % 4; ++q) {
    Image r(cur.h, cur.w);
    for (int y = 0; y < cur.h; ++y)
      for (int x = 0; x < cur.w; ++x) r.set(cur.h - 1 - y, x, cur.get(x, y));
    cur = r;
  }
  return cur;
}

Image mirror_x(const Image& src) {
  Image r(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) r.set(src.w - 1 - x, y, src.get(x, y));
  return r;
}

Image scale_up(const Image& src, int f) {
  Image r(src.w * f, src.h * f);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.set(x, y, src.get(x / f, y / f));
  return r;
}

Image scale_down(const Image& src, int f) {
  Image r((src.w + f - 1) / f, (src.h + f - 1) / f);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // The colour most of the block shows; clear when clear is at least half of it, so thin
      // outlines survive and the shape keeps its size.
      std::map<int, int> votes;
      int clear = 0;
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const uint8_t c = src.get(x * f + i, y * f + j);
          c == 0 ? ++clear : ++votes[c];
        }
      int best = 0, most = 0;
      for (auto [c, n] : votes)
        if (n > most) best = c, most = n;
      r.set(x, y, 2 * clear >= f * f && clear >= most ? 0 : best);
    }
  return r;
}

bool write_bmp8(const std::string& path, const Image& img, const Palette& pal) {
  const int stride = (img.w + 3) & ~3;
  const uint32_t body = uint32_t(stride) * uint32_t(img.h);
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  put32(v, 1078 + body);
  put32(v, 0);
  put32(v, 1078);
  put32(v, 40);
  put32(v, uint32_t(img.w));
  put32(v, uint32_t(img.h));  // positive: bottom-up rows
  put16(v, 1);
  put16(v, 8);
  put32(v, 0);  // no compression
  put32(v, body);
  put32(v, 2835);
  put32(v, 2835);
  put32(v, 256);
  put32(v, 0);
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = pal.colours[size_t(i)];
    v.push_back(uint8_t(c.b));
    v.push_back(uint8_t(c.g));
    v.push_back(uint8_t(c.r));
    v.push_back(0);
  }
  for (int y = img.h - 1; y >= 0; --y) {
    for (int x = 0; x < img.w; ++x) v.push_back(img.get(x, y));
    for (int x = img.w; x < stride; ++x) v.push_back(0);
  }
  return write_all(path, v);
}

bool read_bmp8(const std::string& path, Image& img, std::array<Rgb, 256>& pal) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> d;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
  std::fclose(f);
  auto u32 = [&](size_t o) { return o + 4 <= d.size() ? uint32_t(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24) : 0u; };
  if (d.size() < 1078 || d[0] != 'B' || d[1] != 'M' || (d[28] | d[29] << 8) != 8) return false;
  int w = int(u32(18)), h = int(u32(22));
  uint32_t off = u32(10);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  int stride = (w + 3) & ~3;
  if (off + size_t(stride) * h > d.size()) return false;
  for (int i = 0; i < 256; ++i) pal[size_t(i)] = {d[56 + 4 * i], d[55 + 4 * i], d[54 + 4 * i]};
  img = Image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, h - 1 - y, d[off + size_t(y) * stride + x]);
  return true;
}

namespace {
uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return c;
}
void png_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32be(out, uint32_t(data.size()));
  std::vector<uint8_t> t(type, type + 4);
  t.insert(t.end(), data.begin(), data.end());
  out.insert(out.end(), t.begin(), t.end());
  put32be(out, crc32(t.data(), t.size()) ^ 0xffffffffu);
}
}  // namespace

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels, bool alpha) {
  const size_t row = size_t(w) * (alpha ? 4 : 3);
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), pixels.begin() + long(y * row), pixels.begin() + long((y + 1) * row));
  }
  std::vector<uint8_t> z{0x78, 0x01};
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t len = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + len >= raw.size() ? 1 : 0);
    put16(z, int(len));
    put16(z, int(~len & 0xffff));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + len));
    pos += len;
    if (len == 0) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  put32be(z, (b << 16) | a);
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  std::vector<uint8_t> ihdr;
  put32be(ihdr, uint32_t(w));
  put32be(ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, uint8_t(alpha ? 6 : 2), 0, 0, 0});
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", z);
  png_chunk(out, "IEND", {});
  return write_all(path, out);
}

std::vector<uint8_t> to_rgb(const Image& img, const std::array<Rgb, 256>& pal, int scale) {
  std::vector<uint8_t> v;
  v.reserve(size_t(img.w) * img.h * 3 * scale * scale);
  for (int y = 0; y < img.h * scale; ++y)
    for (int x = 0; x < img.w * scale; ++x) {
      const Rgb& c = pal[img.get(x / scale, y / scale)];
      v.push_back(uint8_t(c.r));
      v.push_back(uint8_t(c.g));
      v.push_back(uint8_t(c.b));
    }
  return v;
}

std::vector<uint8_t> to_rgba_keyed(const Image& img, const std::array<Rgb, 256>& pal) {
  std::vector<uint8_t> v;
  v.reserve(size_t(img.w) * img.h * 4);
  for (uint8_t i : img.px) {
    const Rgb& c = pal[i];
    v.insert(v.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(i == 0 ? 0 : 255)});
  }
  return v;
}

int Font::advance(char c) const {
  auto it = glyphs.find(c);
  if (it == glyphs.end()) it = glyphs.find('?');
  if (it == glyphs.end()) return 0;
  return int(it->second[0].size()) + 1;
}

int Font::text_width(const std::string& s) const {
  int w = 0;
  for (char c : s) w += advance(c);
  return w > 0 ? w - 1 : 0;
}

bool load_font(const std::string& path, Font& out, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  out = Font{};
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    std::string t = trim(line);
    if (t.rfind("height ", 0) == 0) {
      out.height = std::atoi(t.c_str() + 7);
      continue;
    }
    if (t.rfind("glyph ", 0) != 0) continue;
    // "glyph X" names the character; "glyph space" and "glyph hash" name the awkward ones.
    std::string name = trim(t.substr(6));
    char c = name == "space" ? ' ' : name == "hash" ? '#' : name[0];
    std::vector<std::string> rows;
    for (int r = 0; r < out.height && std::getline(in, line); ++r) {
      ++lineno;
      rows.push_back(trim(line));
    }
    if (int(rows.size()) != out.height || rows[0].empty()) {
      err = path + ":" + std::to_string(lineno) + ": short glyph " + name;
      return false;
    }
    for (auto& r : rows)
      if (r.size() != rows[0].size()) {
        err = path + ":" + std::to_string(lineno) + ": ragged glyph " + name;
        return false;
      }
    out.glyphs[c] = rows;
  }
  if (out.height <= 0 || out.glyphs.empty()) {
    err = path + ": no glyphs";
    return false;
  }
  return true;
}

std::vector<uint8_t> text_mask(const Font& font, const std::string& text, int scale, int& w, int& h) {
  w = font.text_width(text) * scale;
  h = font.height * scale;
  std::vector<uint8_t> m(size_t(std::max(w, 0)) * h, 0);
  int pen = 0;
  for (char c : text) {
    auto it = font.glyphs.find(c);
    if (it == font.glyphs.end()) it = font.glyphs.find('?');
    if (it == font.glyphs.end()) continue;
    const auto& rows = it->second;
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
        if (rows[size_t(y)][size_t(x)] == '#')
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              int px = (pen + x) * scale + sx, py = y * scale + sy;
              if (px < w) m[size_t(py) * w + px] = 1;
            }
    // Large text gets its outer corners cut, so strokes look rounded rather than blocky.
    if (scale >= 3) {
      auto on = [&](int x, int y) {
        return y >= 0 && y < font.height && x >= 0 && x < int(rows[0].size()) && rows[size_t(y)][size_t(x)] == '#';
      };
      for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < int(rows[0].size()); ++x) {
          if (!on(x, y)) continue;
          for (int dy = -1; dy <= 1; dy += 2)
            for (int dx = -1; dx <= 1; dx += 2) {
              if (on(x + dx, y) || on(x, y + dy) || on(x + dx, y + dy)) continue;
              int px = (pen + x) * scale + (dx < 0 ? 0 : scale - 1), py = y * scale + (dy < 0 ? 0 : scale - 1);
              if (px < w) m[size_t(py) * w + px] = 0;
            }
        }
    }
    pen += font.advance(c);
  }
  return m;
}

bool load_art_file(const std::string& path, const Palette& pal, ArtBook& book, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  std::map<std::string, std::map<char, int>> legends;
  std::map<char, int> active;
  std::string line;
  int lineno = 0;
  auto fail = [&](const std::string& m) {
    err = path + ":" + std::to_string(lineno) + ": " + m;
    return false;
  };
  auto need = [&](const std::string& name, const Image*& img) {
    auto it = book.arts.find(name);
    if (it == book.arts.end()) return false;
    img = &it->second;
    return true;
  };
  while (std::getline(in, line)) {
    ++lineno;
    auto w = split_words(line);
    if (w.empty()) continue;
    if (w[0] == "legend" && w.size() == 2) {
      // legend NAME, then lines "CHAR COLOUR" up to "end".
      auto& lg = legends[w[1]];
      while (std::getline(in, line)) {
        ++lineno;
        auto e = split_words(line);
        if (e.empty()) continue;
        if (e[0] == "end") break;
        if (e.size() < 2 || e[0].size() != 1) return fail("legend lines are 'CHAR COLOUR'");
        std::string cerr;
        int idx = pal.index(e[1], &cerr);
        if (idx < 0) return fail(cerr);
        lg[e[0][0]] = idx;
      }
    } else if (w[0] == "use") {
      // use A [B ...]: the following grids read their characters from these legends.
      active.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        if (!legends.count(w[i])) return fail("unknown legend " + w[i]);
        for (auto& kv : legends[w[i]]) active[kv.first] = kv.second;
      }
    } else if (w[0] == "art" && w.size() == 4) {
      int aw = std::atoi(w[2].c_str()), ah = std::atoi(w[3].c_str());
      if (aw <= 0 || ah <= 0 || aw > 320 || ah > 240) return fail("bad size");
      Image img(aw, ah);
      for (int y = 0; y < ah; ++y) {
        if (!std::getline(in, line)) return fail("art " + w[1] + " ends early");
        ++lineno;
        std::string row = trim(line);
        if (int(row.size()) != aw) return fail("row of " + std::to_string(row.size()) + " characters in " + w[1]);
        for (int x = 0; x < aw; ++x) {
          auto it = active.find(row[size_t(x)]);
          if (it == active.end()) return fail(std::string("character '") + row[size_t(x)] + "' not in legend");
          img.set(x, y, it->second);
        }
      }
      book.arts[w[1]] = img;
    } else if (w[0] == "rotate" && w.size() == 4) {
      // rotate NEW SRC DEGREES (clockwise)
      const Image* s;
      if (!need(w[2], s)) return fail("unknown art " + w[2]);
      book.arts[w[1]] = rotate_cw(*s, std::atoi(w[3].c_str()) / 90);
    } else if (w[0] == "mirror" && w.size() == 3) {
      const Image* s;
      if (!need(w[2], s)) return fail("unknown art " + w[2]);
      book.arts[w[1]] = mirror_x(*s);
    } else if (w[0] == "flip" && w.size() == 3) {
      // flip NEW SRC: upside down (top row last), keeping left and right.
      const Image* s;
      if (!need(w[2], s)) return fail("unknown art " + w[2]);
      book.arts[w[1]] = mirror_x(rotate_cw(*s, 2));
    } else if (w[0] == "layer" && w.size() >= 3) {
      // layer NEW BASE TOP[@X,Y] ...: each TOP keyed over BASE (index 0 shows what is below).
      const Image* s;
      if (!need(w[2], s)) return fail("unknown art " + w[2]);
      Image img = *s;
      for (size_t i = 3; i < w.size(); ++i) {
        std::string name = w[i];
        int ox = 0, oy = 0;
        size_t at = name.find('@');
        if (at != std::string::npos) {
          if (std::sscanf(name.c_str() + at + 1, "%d,%d", &ox, &oy) != 2) return fail("offset is @X,Y");
          name = name.substr(0, at);
        }
        if (!need(name, s)) return fail("unknown art " + name);
        img.blit(*s, ox, oy, true);
      }
      book.arts[w[1]] = img;
    } else {
      return fail("unknown line '" + trim(line) + "'");
    }
  }
  return true;
}

}  // namespace art
