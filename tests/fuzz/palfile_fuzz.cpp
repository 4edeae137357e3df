// "palfile.dat", the colour-table cache, read beside the shipped palette: a file of any other
// size than a whole cache is computed again and rewritten whole; every table byte is then the
// cache's byte at its place, and the blend table is the same both ways round.
#include <cstring>
#include <vector>

#include "engine/display/palette.h"
#include "fuzz_support.h"
#include "platform/display_device.h"

namespace {
// A palette file of grey ramps: the cache is read over whatever palette there is.
std::vector<uint8_t> palette_file() {
  std::vector<uint8_t> b(54 + 1024, 0);
  b[0] = 'B', b[1] = 'M';
  for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<uint8_t>(i);
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  static const bool device = platform::device_create(1u << 20);
  static const std::vector<uint8_t> palette = palette_file();
  FUZZ_CHECK(device);
  reset_colour_tables();
  fuzz::write_input("pal.bmp", palette.data(), palette.size());
  fuzz::write_input("palfile.dat", data, size);
  FUZZ_CHECK(build_colour_tables("pal.bmp", "palfile.dat"));
  std::vector<uint8_t> cache(data, data + size);
  if (size != PALETTE_CACHE_BYTES) {
    cache.assign(PALETTE_CACHE_BYTES + 1, 0);
    FILE* f = std::fopen("palfile.dat", "rb");
    FUZZ_CHECK(f);
    cache.resize(std::fread(cache.data(), 1, cache.size(), f));
    std::fclose(f);
    FUZZ_CHECK(cache.size() == PALETTE_CACHE_BYTES);
  }
  auto byte = [&](size_t at) { return cache[at]; };
  size_t at = 0;
  for (int a = 0; a < 256; ++a) FUZZ_CHECK(colour.blend_table[a * 257] == a);
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b, ++at) {
      FUZZ_CHECK(colour.blend_table[a * 256 + b] == byte(at));
      FUZZ_CHECK(colour.blend_table[b * 256 + a] == byte(at));
    }
  for (int i = 0; i < SHADE_LEVELS * 256; ++i, ++at) FUZZ_CHECK(colour.shade_tables[i] == byte(at));
  for (int i = 256; i < SHADE_LEVELS * 256; ++i, ++at) FUZZ_CHECK(colour.colour_ramps[i] == byte(at));
  FUZZ_CHECK(at == PALETTE_CACHE_BYTES);
  return 0;
}
