// Inside platform/gdi: the cached faces behind a Font, character decoding and glyph lookup.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace platform::gdi::fonts {

// One character of a text: its code point, its JIS X 0208 code (0 if none) and, for a
// half-width katakana byte, that byte (0 otherwise).
struct TextChar {
  char32_t unicode;
  uint16_t jis;
  uint8_t kana;
};
// Text calls: decodes the character at `text` (length >= 1) into `out`; returns the bytes used.
size_t decode(const char* text, size_t length, uint8_t charset, TextChar* out);

// A monochrome glyph (rows top down, leftmost pixel in the high bit), valid until the next lookup.
struct Glyph {
  const uint8_t* bits;
  int width, height, pitch;
  int left, top;  // from the pen position on the baseline to the bitmap's top-left corner
  int advance;
  bool mono;      // false: one byte per pixel, drawn where >= 128
};
struct Metrics {
  int ascent, descent;  // the cell is ascent + descent pixels high
};
// Text calls: the face set drawing `font` (its metrics in `metrics`), or -1 when there is none.
int face_set(const Font& font, Metrics* metrics);
// Text calls: the glyph of `c` from the first face of the set that has it; false when none has.
bool glyph(int set, const TextChar& c, Glyph* out);

}  // namespace platform::gdi::fonts
