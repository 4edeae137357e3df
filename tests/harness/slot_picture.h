// A picture slot's pixels copied out of a running program, and captured frames compared with
// them, for the tests that check the screen against the pictures it copies from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/display.h"
#include "platform/display_device.h"
#include "platform/headless/headless_host.h"

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The picture in `slot` as it is now; empty (width 0) when the slot holds none.
inline Picture copy_slot(int slot) {
  Picture p;
  platform::Surface* s = slot_surface(slot);
  platform::SurfaceAccess a;
  if (!s || !platform::surface_lock(s, &a)) return p;
  p.width = a.width;
  p.height = a.height;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) p.pixels.push_back(a.pixels[y * a.pitch + x]);
  platform::surface_unlock(s);
  return p;
}

inline int frame_at(const platform::CapturedFrame& f, int x, int y) {
  return f.pixels[static_cast<size_t>(y) * f.width + x];
}

// Pixels of the frame at (x, y) that differ from the w x h rectangle of `source` at (sx, sy);
// keyed: source pixels of index 0 are not compared.
inline int differences(const platform::CapturedFrame& f, int x, int y, const Picture& source, int sx, int sy, int w,
                       int h, bool keyed = false) {
  int count = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int want = source.at(sx + i, sy + j);
      if (keyed && want == 0) continue;
      count += frame_at(f, x + i, y + j) != want;
    }
  return count;
}
