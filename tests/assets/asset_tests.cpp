// Checks the generated data files against what the engine reads from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> slurp(const std::string& name) {
  std::ifstream f(std::string(VX_GEN_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
uint32_t u32(const std::vector<uint8_t>& d, size_t o) {
  return d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& d, size_t o) { return uint16_t(d[o] | d[o + 1] << 8); }

// An 8-bit picture as the engine sees it: pixel (x, y) with y = 0 at the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> file;
  int at(int x, int y) const { return file[1078 + size_t(h - 1 - y) * ((w + 3) & ~3) + x]; }
};
Picture load(int n) {
  Picture p;
  p.file = slurp("data/pic0" + std::to_string(n) + ".bmp");
  if (p.file.size() >= 1078) p.w = int(u32(p.file, 18)), p.h = int(u32(p.file, 22));
  return p;
}

struct Rect {
  const char* name;
  int l, t, r, b;
  bool keyed;  // drawn with the colour key: its surroundings must be index 0
};

// Every rectangle of the sheet (slot 2) that play, the menu and the editor copy from.
std::vector<Rect> sheet_rects() {
  std::vector<Rect> v;
  static const char* tiles[] = {"tile 0", "tile 1", "tile 2", "tile 3", "tile 4",
                                "tile 5", "tile 6", "tile 7", "tile 8", "tile 9"};
  for (int n = 0; n < 10; ++n) v.push_back({tiles[n], 20 * n, 0, 20 * n + 20, 20, false});
  for (int n = 1; n <= 10; ++n) v.push_back({"count", 20 * n - 20, 20, 20 * n, 40, false});
  for (int side = -1; side <= 1; side += 2)
    for (int frame = -1; frame <= 1; ++frame) {
      int x = 50 + 30 * side + 20 * frame;
      v.push_back({"piece", x, 40, x + 20, 60, true});
    }
  for (int k = 0; k < 3; ++k) v.push_back({"turn icon", 120 + 20 * k, 40, 140 + 20 * k, 60, true});
  v.push_back({"item icon", 180, 40, 200, 60, true});
  v.push_back({"heading", 0, 60, 80, 100, false});
  for (int c = 0; c < 10; ++c) v.push_back({"minimap cell", 80 + 4 * c, 60, 84 + 4 * c, 64, false});
  for (int o = 0; o < 4; ++o) v.push_back({"minimap mark", 120 + 4 * o, 60, 124 + 4 * o, 64, false});
  v.push_back({"menu cursor", 190, 60, 200, 70, true});
  for (int c = 0; c < 10; ++c) v.push_back({"editor tile", 100 + 10 * c, 70, 110 + 10 * c, 80, false});
  v.push_back({"editor cursor", 100, 80, 110, 90, true});
  v.push_back({"start marker", 110, 80, 120, 90, false});
  for (int n = 0; n <= 10; ++n) v.push_back({"editor number", 90 + 10 * n, 90, 100 + 10 * n, 100, false});
  v.push_back({"stage clear", 0, 100, 140, 140, true});
  v.push_back({"item count 10", 140, 100, 160, 120, false});
  v.push_back({"miss", 0, 140, 120, 180, true});
  return v;
}

TEST(Pictures, FilesAreStandardEightBitBitmapsOfTheSlotSizes) {
  const int sizes[8][2] = {{0, 0}, {250, 240}, {200, 180}, {200, 50}, {240, 240}, {240, 240}, {320, 80}, {320, 240}};
  std::vector<uint8_t> pal = slurp("pal.bmp");
  ASSERT_GE(pal.size(), 54u + 1024u);
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    Picture p = load(n);
    ASSERT_GE(p.file.size(), 1078u);
    const auto& d = p.file;
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(p.w, sizes[n][0]);
    EXPECT_EQ(p.h, sizes[n][1]);  // positive: rows stored bottom-up
    EXPECT_EQ(u32(d, 10), 1078u);
    EXPECT_EQ(u32(d, 14), 40u);
    EXPECT_EQ(u16(d, 26), 1);
    EXPECT_EQ(u16(d, 28), 8);
    EXPECT_EQ(u32(d, 30), 0u);
    const size_t expected = 1078 + size_t((sizes[n][0] + 3) & ~3) * sizes[n][1];
    EXPECT_EQ(d.size(), expected);
    EXPECT_EQ(u32(d, 2), expected);
    // Drawn with the game palette, so the loader keeps every index.
    EXPECT_TRUE(std::equal(d.begin() + 54, d.begin() + 1078, pal.begin() + 54));
  }
}

TEST(Palette, IndexZeroIsBlackAndEveryGradientFindsCloseColours) {
  std::vector<uint8_t> d = slurp("pal.bmp");
  ASSERT_GE(d.size(), 54u + 1024u);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[54], 0);
  EXPECT_EQ(d[55], 0);
  EXPECT_EQ(d[56], 0);
  auto nearest = [&](int r, int g, int b) {
    int best = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      int dr = d[56 + 4 * i] - r, dg = d[55 + 4 * i] - g, db = d[54 + 4 * i] - b;
      best = std::min(best, dr * dr + dg * dg + db * db);
    }
    return std::sqrt(double(best));
  };
  // The grey, the pure-hue and the fire-like ramps the shade tables are built from.
  auto up = [](int i) { return i < 128 ? 2 * i : 255; };
  auto lo = [](int i) { return i < 128 ? 0 : 2 * i - 256; };
  auto t1 = [](int i) { return i < 85 ? 3 * i : 255; };
  auto t2 = [](int i) { return i < 85 ? 0 : i < 170 ? 3 * (i - 85) : 255; };
  auto t3 = [](int i) { return i < 170 ? 0 : 3 * (i - 170); };
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(nearest(i, i, i), 14.0);
    EXPECT_LE(nearest(up(i), lo(i), lo(i)), 24.0);
    EXPECT_LE(nearest(lo(i), lo(i), up(i)), 24.0);
    EXPECT_LE(nearest(t1(i), t2(i), t3(i)), 24.0);
    EXPECT_LE(nearest(t3(i), t2(i), t1(i)), 24.0);
    EXPECT_LE(nearest(255 - d[56 + 4 * i], 255 - d[55 + 4 * i], 255 - d[54 + 4 * i]), 48.0);
  }
}

TEST(Sheet, NamedRectanglesFitWithoutOverlapAndHoldArt) {
  Picture p = load(2);
  ASSERT_EQ(p.w, 200);
  ASSERT_EQ(p.h, 180);
  auto rects = sheet_rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& a = rects[i];
    SCOPED_TRACE(std::string(a.name) + " at " + std::to_string(a.l) + "," + std::to_string(a.t));
    EXPECT_TRUE(a.l >= 0 && a.t >= 0 && a.r <= 200 && a.b <= 180);
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Rect& b = rects[j];
      EXPECT_FALSE(a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b) << "overlaps " << b.name << " at " << b.l;
    }
    int drawn = 0, clear_edge = 0;
    for (int y = a.t; y < a.b; ++y)
      for (int x = a.l; x < a.r; ++x) {
        drawn += p.at(x, y) != 0;
        bool edge = x == a.l || y == a.t || x == a.r - 1 || y == a.b - 1;
        clear_edge += edge && p.at(x, y) == 0;
      }
    EXPECT_GT(drawn, 0);
    // Keyed pictures stand free: some of their border is transparent. Tiles and cells are
    // copied without the key and must be fully drawn.
    if (a.keyed) {
      EXPECT_GT(clear_edge, 0);
    }
    if (std::string(a.name).rfind("tile", 0) == 0 || std::string(a.name) == "minimap cell") {
      EXPECT_EQ(drawn, (a.r - a.l) * (a.b - a.t));
    }
  }
  // The editor cursor is a ring: the tile under it shows through its middle.
  EXPECT_EQ(p.at(105, 85), 0);
}

TEST(Sheet, EveryRectangleTheEditorCopiesIsNamedArt) {
  // What the editor screen and its menu copy from slot 2, as they copy it; each pixel must lie
  // in a named rectangle of the sheet (so it holds art and belongs to nothing else).
  struct Copy {
    const char* what;
    int l, t, r, b;
  };
  std::vector<Copy> copies = {{"tile palette", 0, 0, 200, 20}, {"start marker", 110, 80, 120, 90},
                              {"cursor", 100, 80, 110, 90},     {"badge", 0, 60, 80, 100},
                              {"menu pointer", 190, 60, 200, 70}};
  for (int code = 0; code < 10; ++code) copies.push_back({"map tile", 100 + 10 * code, 70, 110 + 10 * code, 80});
  for (int n = 0; n <= 10; ++n) copies.push_back({"turn count", 90 + 10 * n, 90, 100 + 10 * n, 100});
  const auto named = sheet_rects();
  for (const Copy& c : copies) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.l) + "," + std::to_string(c.t));
    int outside = 0;
    for (int y = c.t; y < c.b; ++y)
      for (int x = c.l; x < c.r; ++x) {
        bool in = false;
        for (const Rect& n : named) in = in || (x >= n.l && x < n.r && y >= n.t && y < n.b);
        outside += !in;
      }
    EXPECT_EQ(outside, 0);
  }
}

TEST(Frames, CoverEverythingARotationCannotSample) {
  // Frame 4 lies over the whole turning view; frame 5 over a view redrawn only in 20..220.
  for (int n : {4, 5}) {
    SCOPED_TRACE(n);
    Picture p = load(n);
    ASSERT_EQ(p.w, 240);
    int uncovered = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) {
        bool outside = std::hypot(x + 0.5 - 120, y + 0.5 - 120) > 118 || (n == 5 && (x < 22 || y < 22 || x >= 218 || y >= 218));
        uncovered += outside && p.at(x, y) == 0;
      }
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(p.at(120, 120), 0);  // the view shows through the window
    EXPECT_EQ(p.at(60, 120), 0);
  }
}

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};
bool parse_wav(const std::vector<uint8_t>& d, Wav& w) {
  if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" || std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
    return false;
  bool fmt = false;
  for (size_t o = 12; o + 8 <= d.size();) {
    std::string id(d.begin() + long(o), d.begin() + long(o) + 4);
    size_t len = u32(d, o + 4);
    if (o + 8 + len > d.size()) return false;
    if (id == "fmt " && len >= 16) {
      if (u16(d, o + 8) != 1) return false;  // PCM
      w.channels = u16(d, o + 10), w.rate = int(u32(d, o + 12)), w.bits = u16(d, o + 22);
      fmt = true;
    } else if (id == "data" && fmt) {
      for (size_t i = 0; i + 1 < len; i += 2) w.samples.push_back(int16_t(u16(d, o + 8 + i)));
      return true;
    }
    o += 8 + len + (len & 1);
  }
  return false;
}

TEST(Sounds, ParseAsShortCleanPcm) {
  // Longest allowed length of each effect in seconds; the tick must fit between two ticks.
  const double longest[8] = {0, 0.6, 0.8, 2.0, 1.0, 0.05, 1.0, 0.4};
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    Wav w;
    ASSERT_TRUE(parse_wav(slurp("data/snd0" + std::to_string(n) + ".wav"), w));
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100);
    ASSERT_FALSE(w.samples.empty());
    EXPECT_LE(double(w.samples.size()) / w.rate, longest[n]);
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32000) << "clipped";
    EXPECT_GT(peak, 3000) << "silent";
    // Starts and ends at rest, so playing it never clicks.
    EXPECT_LT(std::abs(int(w.samples.front())), 200);
    EXPECT_LT(std::abs(int(w.samples.back())), 200);
  }
}

}  // namespace
