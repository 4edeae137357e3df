// Text: lines of glyphs on the baseline of the font's cell, with the background box in opaque
// mode, and the line breaking of draw_text.
#include <algorithm>
#include <cstdint>
#include <climits>

#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi.h"

namespace platform::gdi {

namespace {
struct Clip {
  int64_t left, top, right, bottom;
};

struct Layout {
  int set = -1;
  fonts::Metrics metrics{};
  const Font* font = nullptr;
  int cell() const { return metrics.ascent + metrics.descent; }
};

bool layout_of(const Context* dc, Layout* layout) {
  layout->font = &dc->font;
  layout->set = fonts::face_set(dc->font, &layout->metrics);
  return layout->set >= 0;
}

bool control(const fonts::TextChar& c) { return c.unicode < 0x20 || c.unicode == 0x7F; }

// Synthetic bold draws each glyph twice, one pixel apart, and widens it by that pixel.
int advance_of(const Layout& layout, const fonts::TextChar& c, fonts::Glyph* g) {
  *g = fonts::Glyph{};
  if (control(c) || !fonts::glyph(layout.set, c, g)) return 0;
  return g->advance + (layout.font->bold ? 1 : 0);
}

// Stops once the width reaches `limit`: what lies beyond is clipped away anyway.
int64_t measure(const Layout& layout, const char* text, size_t length, int64_t limit = INT64_MAX) {
  int64_t width = 0;
  fonts::TextChar c;
  fonts::Glyph g;
  for (size_t at = 0; at < length && width < limit;) {
    at += fonts::decode(text + at, length - at, layout.font->charset, &c);
    width += advance_of(layout, c, &g);
  }
  return width;
}

void fill_box(Context* dc, const Clip& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour) {
  x0 = std::max(x0, clip.left), x1 = std::min(x1, clip.right);
  y0 = std::max(y0, clip.top), y1 = std::min(y1, clip.bottom);
  for (int64_t y = y0; y < y1 && x0 < x1; ++y)
    std::fill_n(dc->access.pixels + y * dc->access.pitch + x0, x1 - x0, colour);
}

void draw_glyph(Context* dc, const Clip& clip, const fonts::Glyph& g, int64_t pen_x, int64_t baseline, bool bold,
                uint8_t colour) {
  if (!g.bits) return;
  for (int row = 0; row < g.height; ++row) {
    const int64_t y = baseline - g.top + row;
    if (y < clip.top || y >= clip.bottom) continue;
    const uint8_t* bits = g.bits + row * g.pitch;
    uint8_t* line = dc->access.pixels + y * dc->access.pitch;
    for (int column = 0; column < g.width; ++column) {
      const bool on = g.mono ? (bits[column >> 3] >> (7 - (column & 7))) & 1 : bits[column] >= 128;
      if (!on) continue;
      for (int64_t x = pen_x + g.left + column, last = x + (bold ? 1 : 0); x <= last; ++x)
        if (x >= clip.left && x < clip.right) line[x] = colour;
    }
  }
}

// One line of `width` pixels with its cell's top-left corner at (x, top).
void draw_line(Context* dc, const Layout& layout, const Clip& clip, int64_t x, int64_t top, const char* text,
               size_t length, int64_t width) {
  const int64_t bottom = top + layout.cell();
  if (bottom <= clip.top || top >= clip.bottom || x >= clip.right || x + width <= clip.left) return;
  if (dc->background == Background::opaque)
    fill_box(dc, clip, x, top, x + width, bottom, uint8_t(nearest_index(dc->palette, dc->background_colour)));
  const uint8_t ink = uint8_t(nearest_index(dc->palette, dc->text_colour));
  const int64_t baseline = top + layout.metrics.ascent;
  int64_t pen_x = x;
  fonts::TextChar c;
  fonts::Glyph g;
  for (size_t at = 0; at < length && pen_x < clip.right;) {
    at += fonts::decode(text + at, length - at, layout.font->charset, &c);
    const int advance = advance_of(layout, c, &g);
    draw_glyph(dc, clip, g, pen_x, baseline, layout.font->bold, ink);
    pen_x += advance;
  }
  if (layout.font->underline) {
    const int64_t y = baseline + (layout.metrics.descent > 1 ? 1 : 0);
    fill_box(dc, clip, x, y, x + width, y + 1, ink);
  }
  if (layout.font->strike_out) {
    const int64_t y = baseline - (layout.metrics.ascent + 1) / 3;
    fill_box(dc, clip, x, y, x + width, y + 1, ink);
  }
}

Clip surface_clip(const Context* dc) { return Clip{0, 0, dc->access.width, dc->access.height}; }

struct Line {
  size_t end;   // the line's text is [start, end)
  size_t next;  // where the next line starts
};

bool space(const fonts::TextChar& c) { return c.unicode == ' '; }

// The next line from `start`: up to a line feed (CR, LF or CR LF) or, with word breaking, up to
// the last place before the right edge where a line may end: before a space (the spaces are
// dropped) or on either side of a double-byte character. A word wider than the box stays whole.
Line next_line(const Layout& layout, const char* text, size_t length, size_t start, int64_t box_width, bool word_break) {
  int64_t width = 0;
  bool have_break = false, previous_double = false;
  Line last{0, 0};
  fonts::TextChar c;
  fonts::Glyph g;
  for (size_t at = start; at < length;) {
    const size_t bytes = fonts::decode(text + at, length - at, layout.font->charset, &c);
    if (c.unicode == '\r' || c.unicode == '\n') {
      size_t next = at + bytes;
      if (c.unicode == '\r' && next < length && text[next] == '\n') ++next;
      return Line{at, next};
    }
    const int advance = advance_of(layout, c, &g);
    const bool double_byte = bytes == 2;
    if (word_break && at > start) {
      if (space(c) && !space(fonts::TextChar{static_cast<unsigned char>(text[at - 1]), 0, 0})) {
        have_break = true;
        last = Line{at, at};
      } else if (!space(c) && (double_byte || previous_double)) {
        have_break = true;
        last = Line{at, at};
      }
      if (width + advance > box_width && !space(c) && have_break) break;
    }
    width += advance;
    previous_double = double_byte;
    at += bytes;
    if (at == length) return Line{length, length};
  }
  if (!have_break) return Line{length, length};
  size_t next = last.next;
  while (next < length && text[next] == ' ') ++next;
  return Line{last.end, next};
}
}  // namespace

int text_out(Context* dc, int x, int y, const char* text, size_t length) {
  if (!dc || !dc->surface) return 0;
  Layout layout;
  if (!text || !layout_of(dc, &layout)) return 1;
  const Clip clip = surface_clip(dc);
  if (int64_t(y) + layout.cell() <= clip.top || y >= clip.bottom) return 1;
  draw_line(dc, layout, clip, x, y, text, length, measure(layout, text, length, clip.right - int64_t(x)));
  return 1;
}

int draw_text(Context* dc, const Rect& box, const char* text, size_t length, Align align, bool word_break) {
  if (!dc || !dc->surface) return 0;
  Layout layout;
  if (!text || !layout_of(dc, &layout)) return 1;
  Clip clip = surface_clip(dc);
  clip.left = std::max<int64_t>(clip.left, box.left), clip.right = std::min<int64_t>(clip.right, box.right);
  clip.top = std::max<int64_t>(clip.top, box.top), clip.bottom = std::min<int64_t>(clip.bottom, box.bottom);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return 1;
  const int64_t box_width = int64_t(box.right) - box.left;
  int64_t top = box.top;
  for (size_t start = 0; start < length && top < clip.bottom; top += layout.cell()) {
    const Line line = next_line(layout, text, length, start, box_width, word_break);
    const int64_t width = measure(layout, text + start, line.end - start);
    const int64_t x = align == Align::left    ? box.left
                      : align == Align::right ? box.right - width
                                              : box.left + (box_width - width) / 2;
    draw_line(dc, layout, clip, x, top, text + start, line.end - start, width);
    start = line.next;
  }
  return 1;
}

}  // namespace platform::gdi
