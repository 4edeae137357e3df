// Windows bitmap files drawn into an 8-bit surface with the display palette, in place of the
// system's picture loader: 1, 4 and 8 bits with a colour table, 8 and 4 bits run-length
// encoded, 16 bits (5-5-5, or any masks), 24 bits, 32 bits (8-8-8, or any masks); bottom-up or
// top-down (run-length pictures bottom-up only).
#pragma once
#include "display_device.h"

namespace platform {

// Picture loader: draws the top-left width x height pixels of the file at `path` into
// `target` at (0, 0), each colour matched to the nearest entry of `palette` (an 8-bit picture
// whose palette entry equals the display entry of the same index keeps its index). Pixels
// beyond the file's picture are left as they were. 1 = drawn, 2 = drawn as far as the file
// goes (its pixel data ends inside the part drawn), 0 = missing or not a bitmap.
int picture_draw_file(Surface* target, const char* path, int width, int height,
                      const PaletteEntry* palette);

// Nearest palette entry to (r, g, b) by squared distance; ties to the lowest index.
int nearest_palette_index(const PaletteEntry* palette, int red, int green, int blue);

}  // namespace platform
