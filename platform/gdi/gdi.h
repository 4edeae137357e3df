// Drawing calls on a surface's drawing context: solid pens and brushes, rectangles, polygons,
// Bezier curves, pixels, scaled copies and text, in software on the surface's 8-bit pixels.
// Colours are 0x00BBGGRR values, each matched to the nearest entry of the palette the context
// was opened with (ties go to the lower index). Nothing is blended: a pixel is either drawn in
// the matched index or left alone. Any coordinates are accepted; nothing is drawn outside the
// surface.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/display_device.h"
#include "platform/host.h"

namespace platform::gdi {

// A font description as programs keep it: 60 bytes, heights in pixels (a positive height is the
// cell height, a negative one the character height, 0 the default), the face name in the bytes
// of the character set.
struct FontRecord {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strike_out, charset;
  uint8_t out_precision, clip_precision, quality, pitch_and_family;
  char face_name[32];
};
static_assert(sizeof(FontRecord) == 60);
constexpr uint8_t CHARSET_SHIFT_JIS = 128;  // text and face name are code page 932 bytes

struct Point {
  int32_t x, y;
};
struct Pen {
  uint32_t colour;
  int32_t width;  // 0 or 1: one pixel, last pixel of a line left out; wider: round caps and joins
};
struct Brush {
  uint32_t colour;
};
// A font resolved from a record: which cached faces draw it and how. Holds no resources.
struct Font {
  int32_t family = -1;  // -1: no face was found; text in it draws nothing
  int32_t height = 0, width = 0;
  uint8_t bold = 0, underline = 0, strike_out = 0, charset = 0;
};
enum class Background { opaque, transparent };
enum class Align { left, centre, right };

// One open drawing context. Fields are the context's state; change them through the calls below.
struct Context {
  Surface* surface = nullptr;  // null while closed
  SurfaceAccess access{};
  const PaletteEntry* palette = nullptr;
  Pen pen{0, 1};
  Brush brush{0xFFFFFF};
  Font font{};  // none: text draws nothing until a font is selected
  uint32_t text_colour = 0, background_colour = 0xFFFFFF;
  Background background = Background::opaque;
  int32_t x = 0, y = 0;  // current position, for line_to
};

// Drawing operations, at their start: opens the surface's drawing context with a black one-pixel
// pen, a white brush, black text on an opaque white background and no font. 1 = open;
// 0 when the surface is null, locked, lost or already open (every call on `dc` then draws nothing).
int open_context(Context* dc, Surface* surface, const PaletteEntry* palette);
// Drawing operations, before returning: closes the context; a closed one is ignored.
void close_context(Context* dc);
// Anyone: the palette index nearest to a 0x00BBGGRR colour (0 without a palette).
int nearest_index(const PaletteEntry* palette, uint32_t colour);

// Shape operations: make `pen` / `brush` / `font` current and return the one replaced.
Pen select_pen(Context* dc, Pen pen);
Brush select_brush(Context* dc, Brush brush);
Font select_font(Context* dc, Font font);
// Text operations: colours and background mode for the text calls.
void set_text_colour(Context* dc, uint32_t colour);
void set_background_colour(Context* dc, uint32_t colour);
void set_background(Context* dc, Background mode);

// Shape operations. Each returns 1 when it ran on an open context, 0 otherwise.
// One pixel in `colour`.
int set_pixel(Context* dc, int x, int y, uint32_t colour);
// Moves the current position; line_to draws from it to (x, y) with the pen and moves it there.
int move_to(Context* dc, int x, int y);
int line_to(Context* dc, int x, int y);
// Fills left..right-1 x top..bottom-1 with the brush and outlines its border with the pen.
int rectangle(Context* dc, int left, int top, int right, int bottom);
// Fills the polygon (alternate rule, right and bottom edges left out) and outlines it, closed.
int polygon(Context* dc, const Point* points, int count);
// Cubic Bezier curves with the pen: a start point then three points per curve (count = 1 + 3n).
int poly_bezier(Context* dc, const Point* points, int count);
// Nearest-neighbour copy of source's (sx, sy, sw, sh) onto dc's (dx, dy, dw, dh); a negative
// size mirrors. Source pixels outside the source surface are skipped.
int stretch_copy(Context* dc, int dx, int dy, int dw, int dh, const Context* source, int sx, int sy, int sw, int sh);

// Text calls. `text` is `length` bytes in the font's character set; control characters draw
// nothing. In opaque mode each line of text stands on a box of the background colour.
// One line with its cell's top-left corner at (x, y).
int text_out(Context* dc, int x, int y, const char* text, size_t length);
// Lines inside `box` (clipped to it), top down; line feeds break lines and, with word_break,
// so does a word that would pass the right edge (between words or around double-byte characters).
int draw_text(Context* dc, const Rect& box, const char* text, size_t length, Align align, bool word_break);

// Text operations: resolves a record to cached faces, opening them on first use (found through
// fontconfig). The face name of the system's standard Gothic face, or an unknown one, gives the
// Gothic face: crisp bitmap faces at the heights they are drawn for, an outline face otherwise.
Font create_font(const FontRecord& record);
// Shutdown and tests: closes every cached face and drops every kept glyph; the next create_font
// looks fonts up again.
void release_fonts();
// Tests and benchmarks: glyphs read from their faces since the fonts were last released (each
// is kept after its first use, so drawing the same text again reads none).
long decoded_glyphs();

}  // namespace platform::gdi
