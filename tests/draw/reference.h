// The plain loops, written out step by step. The engine's faster forms are compared with
// these; the programs never use them.
#pragma once
#include <cstdint>
#include <functional>

namespace reference {

struct View {
  uint8_t* pixels;
  int32_t pitch, width, height;
};

// The rotated blit over the whole destination rectangle with 32-bit accumulators.
int blit_rotated(View target, View source, const int32_t* sine_table, int dx1, int dy1, int dx2, int dy2, int angle,
                 int sx1, int sy1, int sx2, int sy2, int key);

// The scaled blit with its single-precision accumulation, into a locked target. -1 when a
// sample falls outside the source surface (what was drawn up to it stays).
int blit_stretch(View target, View source, int dx, int dy, int sx1, int sy1, int sx2, int sy2, int dw, int dh, int key);

// The whole Bresenham walk of a line; `plot` gets every point, inside the frame or not.
void line_points(int x1, int y1, int x2, int y2, const std::function<void(int, int)>& plot);

// A keyed row copy: source pixels outside low..high.
void keyed_copy(uint8_t* to, const uint8_t* from, int w, int low, int high);

// The colour tables from the palette in colour.palette_entries with the plain nearest search.
void compute_colour_tables(uint8_t* blend_table, uint8_t* shade_tables, uint8_t* colour_ramps);

}  // namespace reference
