// Small Windows bitmap files for tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct BmpSpec {
  int width = 4, height = 2;
  int bits = 8;
  bool top_down = false;
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries for bits <= 8
  // Pixel (x, y), top row first: an index for bits <= 8, else the value as stored, little-endian
  // (0x00RRGGBB at 24 and 32 bits without masks).
  std::vector<uint32_t> pixels;
  uint32_t compression = 0;
  std::vector<uint32_t> masks{};  // red, green, blue after the header, for compression 3
  std::vector<uint8_t> data{};    // the pixel data as it stands (a run-length stream), in place of `pixels`
};

inline std::vector<uint8_t> make_bmp(const BmpSpec& s) {
  const int colours = s.bits <= 8 ? static_cast<int>(s.palette.size()) : 0;
  const uint32_t row_bytes = ((s.width * s.bits + 31) / 32) * 4;
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(s.masks.size()) + 4 * colours;
  std::vector<uint8_t> b(offset + (s.data.empty() ? row_bytes * s.height : s.data.size()), 0);
  auto put16 = [&](size_t at, uint32_t v) { b[at] = v & 255, b[at + 1] = (v >> 8) & 255; };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, s.width);
  put32(22, static_cast<uint32_t>(s.top_down ? -s.height : s.height));
  put16(26, 1);
  put16(28, s.bits);
  put32(30, s.compression);
  put32(46, colours);
  for (size_t k = 0; k < s.masks.size(); ++k) put32(54 + 4 * k, s.masks[k]);
  const size_t table = 54 + 4 * s.masks.size();
  for (int i = 0; i < colours; ++i) {
    uint32_t c = s.palette[i];
    b[table + 4 * i] = c & 255, b[table + 1 + 4 * i] = (c >> 8) & 255, b[table + 2 + 4 * i] = (c >> 16) & 255;
  }
  if (!s.data.empty()) {
    std::memcpy(&b[offset], s.data.data(), s.data.size());
    return b;
  }
  for (int y = 0; y < s.height; ++y) {
    const int file_row = s.top_down ? y : s.height - 1 - y;
    uint8_t* row = &b[offset + file_row * row_bytes];
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.pixels[y * s.width + x];
      switch (s.bits) {
        case 1: row[x / 8] |= (v & 1) << (7 - x % 8); break;
        case 4: row[x / 2] |= (x % 2) ? (v & 15) : (v & 15) << 4; break;
        case 8: row[x] = v & 255; break;
        default:
          for (int k = 0; k < s.bits / 8; ++k) row[x * (s.bits / 8) + k] = (v >> (8 * k)) & 255;
      }
    }
  }
  return b;
}

// A pal.bmp: headers, 256 entries, one pixel row.
inline std::vector<uint8_t> make_palette_bmp(const std::vector<uint32_t>& rgb) {
  BmpSpec s;
  s.width = 4, s.height = 1, s.bits = 8;
  s.palette = rgb;
  s.palette.resize(256, 0);
  s.pixels.assign(4, 0);
  return make_bmp(s);
}

// A palette of greys and a colour cube: index 0 black, as the games' palettes are.
inline std::vector<uint32_t> test_palette() {
  std::vector<uint32_t> p;
  for (int i = 0; i < 40; ++i) {
    uint32_t g = i * 255 / 39;
    p.push_back(g << 16 | g << 8 | g);
  }
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back((r * 51) << 16 | (g * 51) << 8 | (b * 51));
  return p;  // 256 entries
}
