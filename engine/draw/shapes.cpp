// Shapes and scaled copies through the draw target's drawing context: each call opens it,
// selects its pen and brush, draws, puts the previous objects back and closes it.
#include <algorithm>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;

namespace {
constexpr int SCRATCH_SLOT = 7;
constexpr int MAX_SHAPE_POINTS = 1024;

struct ShapeGlobals {
  gdi::Point points[MAX_SHAPE_POINTS];
};
ShapeGlobals shapes;

int open_target(gdi::Context* dc) { return gdi::open_context(dc, draw_target_surface(), colour.palette_entries); }

// Points in the drawing context's form; more than the table holds are refused (0).
int copy_points(const ShapePoint* points, int count) {
  if (!points || count < 1 || count > MAX_SHAPE_POINTS) return 0;
  for (int i = 0; i < count; ++i) shapes.points[i] = gdi::Point{points[i].x, points[i].y};
  return 1;
}

int extent(int from, int to) { return int(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX)); }
}  // namespace

void gdi_pixel(int x, int y, uint32_t colour_value) {
  gdi::Context dc;
  if (!open_target(&dc)) return;
  gdi::set_pixel(&dc, x, y, colour_value);
  gdi::close_context(&dc);
}

void gdi_line(int x1, int y1, int x2, int y2, uint32_t colour_value, int width) {
  gdi::Context dc;
  if (!open_target(&dc)) return;
  const gdi::Pen old_pen = gdi::select_pen(&dc, gdi::Pen{colour_value, width});
  gdi::move_to(&dc, x1, y1);
  gdi::line_to(&dc, x2, y2);
  gdi::select_pen(&dc, old_pen);
  gdi::close_context(&dc);
}

void gdi_rectangle(int left, int top, int right, int bottom, uint32_t fill_colour, uint32_t pen_colour, int pen_width) {
  gdi::Context dc;
  if (!open_target(&dc)) return;
  const gdi::Brush old_brush = gdi::select_brush(&dc, gdi::Brush{fill_colour});
  const gdi::Pen old_pen = gdi::select_pen(&dc, gdi::Pen{pen_colour, pen_width});
  gdi::rectangle(&dc, left, top, right, bottom);
  gdi::select_pen(&dc, old_pen);
  gdi::select_brush(&dc, old_brush);
  gdi::close_context(&dc);
}

void gdi_polygon(const ShapePoint* points, int count, uint32_t fill_colour, uint32_t pen_colour, int pen_width) {
  gdi::Context dc;
  if (!copy_points(points, count) || !open_target(&dc)) return;
  const gdi::Brush old_brush = gdi::select_brush(&dc, gdi::Brush{fill_colour});
  const gdi::Pen old_pen = gdi::select_pen(&dc, gdi::Pen{pen_colour, pen_width});
  gdi::polygon(&dc, shapes.points, count);
  gdi::select_pen(&dc, old_pen);
  gdi::select_brush(&dc, old_brush);
  gdi::close_context(&dc);
}

void gdi_bezier(const ShapePoint* points, int count, uint32_t colour_value, int width) {
  gdi::Context dc;
  if (!copy_points(points, count) || !open_target(&dc)) return;
  const gdi::Pen old_pen = gdi::select_pen(&dc, gdi::Pen{colour_value, width});
  gdi::poly_bezier(&dc, shapes.points, count);
  gdi::select_pen(&dc, old_pen);
  gdi::close_context(&dc);
}

// More than the whole frame, so every pixel of the target ends at the index nearest to black.
void clear_screen() { gdi_rectangle(0, 0, 640, 480, 0, 0, 1); }

void gdi_stretch(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh) {
  if (display.draw_target == slot) return;
  gdi::Context target, source;
  if (!open_target(&target)) return;
  if (gdi::open_context(&source, slot_surface(slot), colour.palette_entries))
    gdi::stretch_copy(&target, dx, dy, dw, dh, &source, sx1, sy1, extent(sx1, sx2), extent(sy1, sy2));
  gdi::close_context(&target);
  gdi::close_context(&source);
}

void gdi_stretch_keyed(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh) {
  // The scratch slot cannot be scaled into itself; and when the scaled copy cannot be made, the
  // scratch slot's old picture is not copied out either.
  if (slot == SCRATCH_SLOT) return;
  gdi::Context scratch, source;
  if (!gdi::open_context(&scratch, slot_surface(SCRATCH_SLOT), colour.palette_entries)) return;
  int scaled = 0;
  if (gdi::open_context(&source, slot_surface(slot), colour.palette_entries))
    scaled = gdi::stretch_copy(&scratch, 0, 0, dw, dh, &source, sx1, sy1, extent(sx1, sx2), extent(sy1, sy2));
  gdi::close_context(&scratch);
  gdi::close_context(&source);
  if (!scaled) return;
  if (display.draw_target < 0)
    blit_keyed(dx, dy, SCRATCH_SLOT, 0, 0, dw, dh);
  else
    slot_blit_keyed(display.draw_target, dx, dy, SCRATCH_SLOT, 0, 0, dw, dh);
}
