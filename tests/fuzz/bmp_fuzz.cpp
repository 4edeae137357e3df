// Bitmap files of every depth drawn into an 8-bit surface. A picture that draws is written
// back as an 8-bit file in the display palette, and drawing that file must give the same
// pixels; a file that does not draw must leave the surface alone.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/display_device.h"
#include "platform/picture_file.h"

namespace {

constexpr int W = 40, H = 30;

// A palette with repeated colours, so that keeping an index and matching a colour differ.
const platform::PaletteEntry* test_palette() {
  static platform::PaletteEntry p[256];
  for (int i = 0; i < 256; ++i) {
    const int c = i < 240 ? i : i - 240;
    p[i] = {static_cast<uint8_t>(c * 37), static_cast<uint8_t>(c * 91), static_cast<uint8_t>((c & 7) * 36), 0};
  }
  return p;
}

void fill(platform::Surface* s, uint8_t value) {
  platform::SurfaceAccess a;
  if (!platform::surface_lock(s, &a)) std::abort();
  for (int y = 0; y < a.height; ++y) std::memset(a.pixels + y * a.pitch, value, a.width);
  platform::surface_unlock(s);
}

std::vector<uint8_t> pixels(platform::Surface* s) {
  platform::SurfaceAccess a;
  if (!platform::surface_lock(s, &a)) std::abort();
  std::vector<uint8_t> out;
  for (int y = 0; y < a.height; ++y) out.insert(out.end(), a.pixels + y * a.pitch, a.pixels + y * a.pitch + a.width);
  platform::surface_unlock(s);
  return out;
}

// The surface's pixels as a bottom-up 8-bit file with the palette.
std::vector<uint8_t> as_bmp(const std::vector<uint8_t>& px, const platform::PaletteEntry* palette) {
  const uint32_t row = (W + 3) & ~3u, offset = 54 + 1024;
  std::vector<uint8_t> b(offset + row * H, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, W);
  put32(22, H);
  b[26] = 1, b[28] = 8;
  for (int i = 0; i < 256; ++i) b[54 + 4 * i] = palette[i].blue, b[55 + 4 * i] = palette[i].green, b[56 + 4 * i] = palette[i].red;
  for (int y = 0; y < H; ++y) std::memcpy(&b[offset + (H - 1 - y) * row], &px[y * W], W);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  static platform::Surface* surface = platform::device_create(1u << 24) ? platform::surface_create(W, H) : nullptr;
  FUZZ_CHECK(surface);
  const platform::PaletteEntry* palette = test_palette();
  fill(surface, 0xA5);
  const int drawn = platform::picture_draw_file(surface, fuzz::write_input("in.bmp", data, size), W, H, palette);
  const std::vector<uint8_t> first = pixels(surface);
  if (!drawn) {
    FUZZ_CHECK(first == std::vector<uint8_t>(W * H, 0xA5));
    return 0;
  }
  const std::vector<uint8_t> file = as_bmp(first, palette);
  fill(surface, 0x5A);
  FUZZ_CHECK(platform::picture_draw_file(surface, fuzz::write_input("again.bmp", file.data(), file.size()), W, H, palette));
  FUZZ_CHECK(pixels(surface) == first);
  return 0;
}
