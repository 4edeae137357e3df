// The rotated blit's work, once the arguments are checked and both surfaces are locked, and the
// ways of doing it: the plain per-pixel loop and the faster forms that give the same pixels.
#pragma once
#include <cstdint>

namespace rotate_detail {

struct RotateJob {
  const uint8_t* source;  // pixel (sx1, sy1)
  intptr_t source_pitch;
  int64_t source_x, source_y;  // sx1, sy1 in the surface
  uint8_t* target;  // the first visible pixel, (dx1 + i_begin, dy1 + j_begin)
  intptr_t target_pitch;
  // Visible destination-local columns and rows, i_begin <= i < i_end, j_begin <= j < j_end.
  int64_t i_begin, i_end, j_begin, j_end;
  int64_t hw, hh, ox, oy;
  int64_t sw, sh;  // source size
  int64_t cos_a, sin_a;
  int key;  // -1 = none (a key above 255 never matches and is passed as -1)

  // The sample positions scaled by 360 of destination pixel (i, j).
  int64_t u(int64_t i, int64_t j) const { return 360 * hw + (i - hw) * cos_a - (j - hh) * sin_a; }
  int64_t v(int64_t i, int64_t j) const { return 360 * hh + (i - hw) * sin_a + (j - hh) * cos_a; }
  // Destination pixel (i_begin, j) onwards.
  uint8_t* target_row(int64_t j) const { return target + (j - j_begin) * target_pitch; }
};

// The plain loop: every visible pixel, one at a time.
void rotate_plain(const RotateJob& job);
// The angle's cosine or sine is 0: every row reads one source row (or column) through fixed
// column (or row) maps. Returns 0 when this form does not apply.
int rotate_right_angle(const RotateJob& job, int fast_paths);
// Any angle: per row the sample positions of 16 pixels at a time, then the copy. Returns 0
// when the positions are too far out for its 16-bit arithmetic.
int rotate_general(const RotateJob& job, int fast_paths);

}  // namespace rotate_detail
