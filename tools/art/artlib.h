// Shared pieces of the art generators: the palette text, 8-bit images, BMP/PNG writing,
// the pixel font and the character-grid art files.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The 256-colour palette with the names of its ramps, so art can say "steel:4".
struct Palette {
  std::array<Rgb, 256> colours{};
  int count = 0;
  std::map<std::string, std::vector<int>> ramps;  // name -> palette indices, dark to light
  // "name" (first entry of a one-colour ramp), "name:k", "#rrggbb" (nearest), a plain index, or
  // "clear" (index 0). Returns -1 and fills `err` on an unknown reference.
  int index(const std::string& ref, std::string* err = nullptr) const;
  int nearest(Rgb c) const;
};

// Reads the palette text (see assets/palette/palette.txt); false with a message on error.
bool load_palette_text(const std::string& path, Palette& out, std::string& err);

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Image() = default;
  Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t get(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x] : 0; }
  void set(int x, int y, int c) {
    if (inside(x, y) && c >= 0) px[size_t(y) * w + x] = uint8_t(c);
  }
  void fill_rect(int x1, int y1, int x2, int y2, int c);
  // Copies `src` to (x, y); keyed copies skip index 0.
  void blit(const Image& src, int x, int y, bool keyed);
};

Image rotate_cw(const Image& src, int quarter_turns);
Image mirror_x(const Image& src);
Image scale_up(const Image& src, int factor);
// One pixel for each `factor` x `factor` block: the colour most of the block shows.
Image scale_down(const Image& src, int factor);

// 8-bit bottom-up BMP with the palette, rows padded to 4 bytes.
bool write_bmp8(const std::string& path, const Image& img, const Palette& pal);
bool read_bmp8(const std::string& path, Image& img, std::array<Rgb, 256>& pal);
// PNG (stored deflate blocks) of an RGB buffer, or of an RGBA one when `alpha`.
bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels, bool alpha = false);
std::vector<uint8_t> to_rgb(const Image& img, const std::array<Rgb, 256>& pal, int scale);
// RGBA at scale 1, index 0 fully transparent and every other index opaque.
std::vector<uint8_t> to_rgba_keyed(const Image& img, const std::array<Rgb, 256>& pal);

// Pixel font: glyph rows of '#' and '.', proportional widths, one height.
struct Font {
  int height = 0;
  std::map<char, std::vector<std::string>> glyphs;
  int advance(char c) const;  // glyph width plus one column of spacing
  int text_width(const std::string& s) const;
};
bool load_font(const std::string& path, Font& out, std::string& err);
// 1-bit mask of `text` at `scale` (1 = ink), one font pixel between glyphs.
std::vector<uint8_t> text_mask(const Font& font, const std::string& text, int scale, int& w, int& h);

// Named images from character-grid art files, with legends, rotations, mirrors and layers.
struct ArtBook {
  std::map<std::string, Image> arts;
};
bool load_art_file(const std::string& path, const Palette& pal, ArtBook& book, std::string& err);

std::vector<std::string> split_words(const std::string& line);
std::string trim(const std::string& s);

}  // namespace art
