// The palette from "pal.bmp" and the colour lookup tables built from it (or its cache).
// Calls marked "offered" are the library's own: no program makes them today; they stay, with
// their tests, because the engine offers them.
#pragma once
#include <cstdint>

#include "platform/host.h"

constexpr int SHADE_LEVELS = 14;
constexpr int PALETTE_CACHE_BYTES = 32640 + 3584 + 3328;

struct ColourTables {
  platform::PaletteEntry palette_entries[256] = {};  // the working palette; the display's comes from it
  uint8_t saved_palette[256][3] = {};  // red, green, blue kept by save_palette for fades
  // [a * 256 + b]: the index nearest the mix of colours a and b (symmetric; [a][a] = a).
  uint8_t blend_table[256 * 256] = {};
  // [level * 256 + n]: level 0 the index nearest the inverse of n; 1..13 the colour of ramp
  // `level` nearest to n.
  uint8_t shade_tables[SHADE_LEVELS * 256] = {};
  // [k * 256 + i]: the index nearest gradient k at intensity i; levels 1..13 (0 stays empty).
  uint8_t colour_ramps[SHADE_LEVELS * 256] = {};
};
extern ColourTables colour;

void reset_colour_tables();
int load_palette_bmp(const char* path);
int build_colour_tables(const char* palette_path, const char* cache_path);
void set_palette_range(int first, int count);  // offered
void save_palette();
void restore_palette();                                 // offered
int find_nearest_colour(int red, int green, int blue);  // offered
// The target colour of ramp level 1..13 at intensity i, and level 0's inverse of index n.
void ramp_target(int level, int intensity, int& red, int& green, int& blue);
