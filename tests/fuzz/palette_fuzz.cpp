// "pal.bmp" read as the display palette: the 256 entries are the four bytes at 54 + 4 i (255
// where the file has ended), the display gets them, and the engine's nearest-colour search
// agrees with the picture reader's.
#include "engine/display/palette.h"
#include "fuzz_support.h"
#include "platform/display_device.h"
#include "platform/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  static const bool device = platform::device_create(1u << 20);
  FUZZ_CHECK(device);
  reset_colour_tables();
  FUZZ_CHECK(load_palette_bmp(fuzz::write_input("pal.bmp", data, size)));
  auto byte = [&](size_t at) { return at < size ? data[at] : 255; };
  const platform::PaletteEntry* shown = platform::palette_entries_now();
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = colour.palette_entries[i];
    const size_t at = 54 + 4 * static_cast<size_t>(i);
    FUZZ_CHECK(e.blue == byte(at) && e.green == byte(at + 1) && e.red == byte(at + 2) && e.flags == byte(at + 3));
    FUZZ_CHECK(shown[i].red == e.red && shown[i].green == e.green && shown[i].blue == e.blue);
  }
  // A few colours taken from the input itself, so that exact and near matches both occur.
  for (size_t k = 0; k + 3 <= size && k < 48; k += 3) {
    const int engine = find_nearest_colour(data[k], data[k + 1], data[k + 2]);
    // Only a distance of the whole cube is beyond the engine's search.
    if (engine >= 0) FUZZ_CHECK(engine == platform::nearest_palette_index(colour.palette_entries, data[k], data[k + 1], data[k + 2]));
  }
  return 0;
}
