// Placeholders until text and shapes land; each draws nothing.
#include <cstdlib>

#include "engine/draw/draw.h"

namespace {
void* font_record = nullptr;
}
void gdi_pixel(int, int, uint32_t) {}
void gdi_line(int, int, int, int, uint32_t, int) {}
void gdi_rectangle(int, int, int, int, uint32_t, uint32_t, int) {}
void gdi_polygon(const ShapePoint*, int, uint32_t, uint32_t, int) {}
void gdi_bezier(const ShapePoint*, int, uint32_t, int) {}
void clear_screen() {}
void gdi_stretch(int, int, int, int, int, int, int, int, int) {}
void gdi_stretch_keyed(int, int, int, int, int, int, int, int, int) {}
int alloc_font_record() {
  if (!font_record) font_record = std::calloc(1, 60);
  return font_record != nullptr;
}
void free_font_record() {
  std::free(font_record);
  font_record = nullptr;
}
void begin_text(int) {}
void end_text() {}
void set_text_colors(uint32_t, uint32_t, int) {}
void text_out(int, int, const char*) {}
void text_box(int, int, int, int, const char*, int) {}
void draw_text_fmt(int, int, const char*, ...) {}
