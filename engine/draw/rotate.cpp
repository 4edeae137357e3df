// The rotated view blit: checks, locks, and the plain per-pixel loop.
#include "engine/core/core.h"
#include "engine/draw/draw_internal.h"
#include "engine/draw/rotate_paths.h"

using draw_detail::Locked;
using rotate_detail::RotateJob;

namespace rotate_detail {

void rotate_plain(const RotateJob& r) {
  for (int64_t j = r.j_begin; j < r.j_end; ++j) {
    uint8_t* row = r.target_row(j);
    for (int64_t i = r.i_begin; i < r.i_end; ++i) {
      // Division truncates toward zero: every position from -359 to 359 is sample 0.
      const int64_t su = r.u(i, j) / 360 - r.ox, sv = r.v(i, j) / 360 - r.oy;
      if (su < 0 || su >= r.sw || sv < 0 || sv >= r.sh) continue;
      const uint8_t p = r.source[sv * r.source_pitch + su];
      if (p != r.key) row[i - r.i_begin] = p;
    }
  }
}

}  // namespace rotate_detail

int blit_rotated(int dx1, int dy1, int dx2, int dy2, int angle, int slot, int sx1, int sy1, int sx2, int sy2, int key) {
  // Callers reduce angles modulo 360; the sine table holds no more.
  if (angle < 0 || angle > 359) return 0;
  const int64_t w = static_cast<int64_t>(dx2) - dx1, h = static_cast<int64_t>(dy2) - dy1;
  int32_t fw, fh;
  draw_detail::target_frame(fw, fh);
  const int64_t cw = dx1 + w > fw ? fw - static_cast<int64_t>(dx1) : w;
  const int64_t ch = dy1 + h > fh ? fh - static_cast<int64_t>(dy1) : h;
  const int64_t i0 = dx1 < 0 ? -static_cast<int64_t>(dx1) : 0;
  const int64_t j0 = dy1 < 0 ? -static_cast<int64_t>(dy1) : 0;
  if (cw < i0 || ch < j0) return 1;
  if (!draw_detail::source_rect_inside(slot, sx1, sy1, sx2, sy2)) return 0;

  Locked source, target;
  if (!draw_detail::lock_surface(slot_surface(slot), source)) return 0;
  if (display.draw_target >= 0 && display.draw_target == slot) {
    draw_detail::unlock(source);
    return 0;
  }
  if (!draw_detail::lock_surface(draw_target_surface(), target)) {
    draw_detail::unlock(source);
    return 0;
  }

  RotateJob job;
  job.source_x = sx1;
  job.source_y = sy1;
  job.source_pitch = source.access.pitch;
  job.target_pitch = target.access.pitch;
  job.i_begin = i0;
  job.i_end = cw;
  job.j_begin = j0;
  job.j_end = ch;
  job.hw = w >> 1;
  job.hh = h >> 1;
  job.sw = static_cast<int64_t>(sx2) - sx1;
  job.sh = static_cast<int64_t>(sy2) - sy1;
  job.ox = (w - job.sw) >> 1;
  job.oy = (h - job.sh) >> 1;
  job.cos_a = core.sine_table[angle + 90];
  job.sin_a = core.sine_table[angle];
  job.key = key >= 0 && key <= 255 ? key : -1;

  const int fast = draw_fast_paths();
  if (job.i_begin < job.i_end && job.j_begin < job.j_end && job.sw > 0 && job.sh > 0) {
    job.source = source.access.pixels + sy1 * job.source_pitch + sx1;
    job.target = target.access.pixels + (dy1 + job.j_begin) * job.target_pitch + (dx1 + job.i_begin);
    if (fast == FAST_NONE || (!rotate_detail::rotate_right_angle(job, fast) && !rotate_detail::rotate_general(job, fast)))
      rotate_detail::rotate_plain(job);
  }

  draw_detail::unlock(source);
  draw_detail::unlock(target);
  return 1;
}
