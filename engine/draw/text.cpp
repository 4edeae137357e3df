// Text through the draw target's drawing context: the font record, one text context at a time,
// and the formatted counter text.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;

namespace {
// 標準ゴシック, the standard Gothic face, as code page 932 bytes.
const char GOTHIC_FACE[] = "\x95\x57\x8f\x80\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr int ALIGN_LEFT = 21, ALIGN_RIGHT = 20;
constexpr uint32_t WHITE = 0x00FFFFFF, BLACK = 0;

struct TextGlobals {
  gdi::FontRecord* font_record = nullptr;
  gdi::Context dc;
  gdi::Font created, kept;
  int32_t open = 0;
};
TextGlobals text;
}  // namespace

int alloc_font_record() {
  if (!text.font_record) text.font_record = static_cast<gdi::FontRecord*>(std::calloc(1, sizeof(gdi::FontRecord)));
  return text.font_record != nullptr;
}

void free_font_record() {
  end_text();
  std::free(text.font_record);
  text.font_record = nullptr;
  gdi::release_fonts();
}

// A second context would be a second drawing context on the same surface; it is refused and the
// open one stays as it is.
void begin_text(int height) {
  if (text.open || !text.font_record) return;
  gdi::FontRecord& r = *text.font_record;
  std::memset(r.face_name, 0, sizeof r.face_name);
  std::memcpy(r.face_name, GOTHIC_FACE, sizeof GOTHIC_FACE - 1);
  r.weight = 400;
  r.escapement = 0;
  r.width = 0;
  r.height = height;
  r.italic = 0;
  r.underline = 0;
  r.charset = gdi::CHARSET_SHIFT_JIS;
  text.created = gdi::create_font(r);
  if (!gdi::open_context(&text.dc, draw_target_surface(), colour.palette_entries)) return;
  text.kept = gdi::select_font(&text.dc, text.created);
  text.open = 1;
}

void end_text() {
  if (!text.open) return;
  gdi::select_font(&text.dc, text.kept);
  gdi::close_context(&text.dc);
  text.open = 0;
}

void set_text_colors(uint32_t text_colour, uint32_t background_colour, int transparent) {
  if (!text.open) return;
  gdi::set_text_colour(&text.dc, text_colour);
  gdi::set_background_colour(&text.dc, background_colour);
  if (transparent) gdi::set_background(&text.dc, gdi::Background::transparent);
}

void text_out(int x, int y, const char* s) {
  if (text.open && s) gdi::text_out(&text.dc, x, y, s, std::strlen(s));
}

void text_box(int left, int top, int right, int bottom, const char* s, int alignment) {
  if (!text.open || !s) return;
  const gdi::Align align = alignment == ALIGN_LEFT    ? gdi::Align::left
                           : alignment == ALIGN_RIGHT ? gdi::Align::right
                                                      : gdi::Align::centre;
  gdi::draw_text(&text.dc, platform::Rect{left, top, right, bottom}, s, std::strlen(s), align, true);
}

void draw_text_fmt(int x, int y, const char* format, ...) {
  if (!format || text.open) return;
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  begin_text(12);
  set_text_colors(WHITE, BLACK, 0);
  text_out(x, y, buffer);
  end_text();
}
