#include "engine/play/title.h"

#include "engine/display/display.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/shell/input.h"

namespace {
constexpr int TITLE_SLOT = 3;

// One step of the fade: the title in blocks of n x n pixels, darkened (n - 1) / 4 times.
void title_pass(int n) {
  clear_screen();
  blit_opaque(60, 95, TITLE_SLOT, 0, 0, 200, 50);
  const int a = (n - 1) / 2;
  mosaic_rect(50 - a, 85 - a, 260, 155, n, n);
  for (int k = 0; k < (n - 1) / 4; ++k) blend_rect(50 - a, 85 - a, 260, 155, 0);
  present_frame(0, 0);
  wait_seconds(0.05);
}
}  // namespace

void title_transition() {
  for (int n = 15; n >= 1; n -= 2) title_pass(n);
  blit_opaque(60, 95, TITLE_SLOT, 0, 0, 200, 50);
  present_frame(0, 0);
  wait_seconds(1);
  for (int n = 1; n <= 15; n += 2) title_pass(n);
  clear_screen();
  present_frame(0, 0);
  wait_seconds(0.5);
}
