// Opening and closing drawing contexts, the objects selected into them and colour matching.
#include "platform/gdi/gdi.h"

namespace platform::gdi {

int open_context(Context* dc, Surface* surface, const PaletteEntry* palette) {
  if (!dc) return 0;
  *dc = Context{};
  SurfaceAccess access;
  if (!surface_open_dc(surface, &access)) return 0;
  dc->surface = surface;
  dc->access = access;
  dc->palette = palette;
  return 1;
}

void close_context(Context* dc) {
  if (!dc || !dc->surface) return;
  surface_close_dc(dc->surface);
  dc->surface = nullptr;
}

int nearest_index(const PaletteEntry* palette, uint32_t colour) {
  if (!palette) return 0;
  const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  int best = 0;
  int32_t best_distance = INT32_MAX;
  for (int i = 0; i < 256; ++i) {
    const int32_t dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

Pen select_pen(Context* dc, Pen pen) {
  Pen old = dc->pen;
  dc->pen = pen;
  return old;
}

Brush select_brush(Context* dc, Brush brush) {
  Brush old = dc->brush;
  dc->brush = brush;
  return old;
}

Font select_font(Context* dc, Font font) {
  Font old = dc->font;
  dc->font = font;
  return old;
}

void set_text_colour(Context* dc, uint32_t colour) { dc->text_colour = colour; }
void set_background_colour(Context* dc, uint32_t colour) { dc->background_colour = colour; }
void set_background(Context* dc, Background mode) { dc->background = mode; }

}  // namespace platform::gdi
