// The 8-bit frame into 32-bit screen pixels: each pixel looked up in a table of 256 colours and
// drawn as a factor x factor square (nearest, whole factors only). The SDL host's window-surface
// present draws with it; the forms for each processor level give the same pixels.
#pragma once
#include <cstddef>
#include <cstdint>

namespace frame_scale {

enum Level {
  LEVEL_PLAIN = 0,  // one pixel at a time, rows repeated by memcpy
  LEVEL_SSE2 = 1,   // four pixels per vector, factors 1, 2 and 4 (the rest plain)
  LEVEL_AVX2 = 2,   // eight pixels per vector, lookups gathered, any factor
};

// Anyone: the best level this processor runs, found on first use.
int best_level();

// Rows first_row..end_row-1 of a `width`-pixel 8-bit frame (rows `frame_pitch` bytes apart),
// each pixel drawn through `colours` as a factor x factor square. `out` is where the square of
// frame pixel (0, 0) begins, rows of the output `out_pitch` bytes apart; the squares of the
// given rows, and nothing else, are written. factor >= 1; a level above best_level() must not
// be asked for.
void scale_rows(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int first_row, int end_row,
                const uint32_t colours[256], int factor, uint8_t* out, ptrdiff_t out_pitch, int level);

// The whole frame fitted into an out_width x out_height rectangle at `out` by nearest sampling,
// for a screen smaller than the frame (no whole factor fits).
void fit_frame(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int height, const uint32_t colours[256],
               uint8_t* out, ptrdiff_t out_pitch, int out_width, int out_height);

}  // namespace frame_scale
