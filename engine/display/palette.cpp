#include "engine/display/palette.h"

#include <cstdio>
#include <cstring>

#include "engine/display/display.h"
#include "platform/display_device.h"
#include "platform/files.h"

ColourTables colour;

void reset_colour_tables() { colour = ColourTables{}; }

int load_palette_bmp(const char* path) {
  FILE* f = platform::open_file(path, "rb");
  if (!f) {
    platform::report_unreadable(path, nullptr);
    return 0;
  }
  std::fseek(f, 54, SEEK_SET);
  for (auto& e : colour.palette_entries) {
    // Bytes past the end of a short file read as 255, as end-of-file does.
    int b0 = std::fgetc(f), b1 = std::fgetc(f), b2 = std::fgetc(f), b3 = std::fgetc(f);
    e.red = static_cast<uint8_t>(b2);
    e.green = static_cast<uint8_t>(b1);
    e.blue = static_cast<uint8_t>(b0);
    e.flags = static_cast<uint8_t>(b3);
  }
  if (std::feof(f)) platform::report_unreadable(path, "too short for 256 colours");
  std::fclose(f);
  platform::palette_set_entries(0, 256, colour.palette_entries);
  return 1;
}

void set_palette_range(int first, int count) {
  if (count < 1 || count > 256 || first < 0 || first > 255 || first + count > 256) return;
  platform::palette_set_entries(first, count, colour.palette_entries + first);
}

void save_palette() {
  for (int i = 0; i < 256; ++i) {
    colour.saved_palette[i][0] = colour.palette_entries[i].red;
    colour.saved_palette[i][1] = colour.palette_entries[i].green;
    colour.saved_palette[i][2] = colour.palette_entries[i].blue;
  }
}

void restore_palette() {
  for (int i = 0; i < 256; ++i) {
    colour.palette_entries[i].red = colour.saved_palette[i][0];
    colour.palette_entries[i].green = colour.saved_palette[i][1];
    colour.palette_entries[i].blue = colour.saved_palette[i][2];
  }
}

int find_nearest_colour(int red, int green, int blue) {
  int32_t best_distance = 195075;
  int best = -1;
  for (int p = 0; p < 256; ++p) {
    const auto& e = colour.palette_entries[p];
    int32_t dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    int32_t d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = p;
    }
  }
  return best;
}

void ramp_target(int level, int i, int& red, int& green, int& blue) {
  const int up = i < 128 ? 2 * i : 255;
  const int lo = i < 128 ? 0 : 2 * i - 256;
  const int t1 = i < 85 ? 3 * i : 255;
  const int t2 = i < 85 ? 0 : i < 170 ? 3 * (i - 85) : 255;
  const int t3 = i < 170 ? 0 : 3 * (i - 170);
  switch (level) {
    case 0: {
      const auto& e = colour.palette_entries[i & 255];
      red = 255 - e.red, green = 255 - e.green, blue = 255 - e.blue;
      return;
    }
    case 1: red = up, green = lo, blue = lo; return;
    case 2: red = lo, green = up, blue = lo; return;
    case 3: red = lo, green = lo, blue = up; return;
    case 4: red = up, green = up, blue = lo; return;
    case 5: red = up, green = lo, blue = up; return;
    case 6: red = lo, green = up, blue = up; return;
    case 7: red = i, green = i, blue = i; return;
    case 8: red = t1, green = t2, blue = t3; return;
    case 9: red = t1, green = t3, blue = t2; return;
    case 10: red = t2, green = t1, blue = t3; return;
    case 11: red = t3, green = t1, blue = t2; return;
    case 12: red = t2, green = t3, blue = t1; return;
    default: red = t3, green = t2, blue = t1; return;  // 13
  }
}

namespace {
void mirror_blend_table() {
  for (int a = 0; a < 256; ++a) {
    colour.blend_table[a * 256 + a] = static_cast<uint8_t>(a);
    for (int b = 0; b < a; ++b) colour.blend_table[a * 256 + b] = colour.blend_table[b * 256 + a];
  }
}

// The tables from a cache of exactly PALETTE_CACHE_BYTES bytes, in the order write_cache uses.
void read_cache(const uint8_t* bytes) {
  size_t at = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b) colour.blend_table[a * 256 + b] = bytes[at++];
  mirror_blend_table();
  std::memcpy(colour.shade_tables, bytes + at, SHADE_LEVELS * 256);
  at += SHADE_LEVELS * 256;
  std::memcpy(colour.colour_ramps + 256, bytes + at, (SHADE_LEVELS - 1) * 256);
}

// A palette laid out for the nearest-colour search below.
struct PackedColours {
  alignas(32) int32_t red[256], green[256], blue[256];
};

// The lowest (distance << 8 | index) over the 256 colours: the nearest colour, ties going to
// the lowest index as in find_nearest_colour. One key per colour lets the loop vectorise.
__attribute__((target_clones("avx2", "default"))) int32_t nearest_key(const PackedColours& p, int32_t red,
                                                                     int32_t green, int32_t blue) {
  int32_t best = INT32_MAX;
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t dr = p.red[i] - red, dg = p.green[i] - green, db = p.blue[i] - blue;
    const int32_t key = ((dr * dr + dg * dg + db * db) << 8) | i;
    best = key < best ? key : best;
  }
  return best;
}

// find_nearest_colour's answer from a key: only distances below 195075 count.
int nearest_from_key(int32_t key) { return (key >> 8) < 195075 ? (key & 255) : -1; }

void compute_tables() {
  const auto& pe = colour.palette_entries;
  static PackedColours packed;
  for (int i = 0; i < 256; ++i) packed.red[i] = pe[i].red, packed.green[i] = pe[i].green, packed.blue[i] = pe[i].blue;
  for (int a = 0; a < 256; ++a) {
    colour.blend_table[a * 256 + a] = static_cast<uint8_t>(a);
    for (int b = a + 1; b < 256; ++b)
      colour.blend_table[a * 256 + b] = static_cast<uint8_t>(nearest_from_key(nearest_key(
          packed, (pe[a].red + pe[b].red) >> 1, (pe[a].green + pe[b].green) >> 1, (pe[a].blue + pe[b].blue) >> 1)));
  }
  mirror_blend_table();
  for (int n = 0; n < 256; ++n)
    for (int level = 0; level < SHADE_LEVELS; ++level) {
      int r, g, b;
      ramp_target(level, n, r, g, b);
      uint8_t nearest = static_cast<uint8_t>(nearest_from_key(nearest_key(packed, r, g, b)));
      if (level == 0) colour.shade_tables[n] = nearest;
      else colour.colour_ramps[level * 256 + n] = nearest;
    }
  // Shade table k maps each colour to the nearest entry of ramp k (the entry's colour, ties to
  // the lowest ramp position; 255 when nothing is nearer than the far corner).
  static PackedColours ramp;
  for (int k = 1; k < SHADE_LEVELS; ++k) {
    const uint8_t* entries = colour.colour_ramps + k * 256;
    for (int b = 0; b < 256; ++b) {
      const auto& e = pe[entries[b]];
      ramp.red[b] = e.red, ramp.green[b] = e.green, ramp.blue[b] = e.blue;
    }
    for (int n = 0; n < 256; ++n) {
      const int32_t key = nearest_key(ramp, pe[n].red, pe[n].green, pe[n].blue);
      colour.shade_tables[k * 256 + n] = (key >> 8) < 195075 ? entries[key & 255] : 255;
    }
  }
}

void write_cache(const char* cache_path) {
  uint8_t bytes[PALETTE_CACHE_BYTES];
  size_t at = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b) bytes[at++] = colour.blend_table[a * 256 + b];
  std::memcpy(bytes + at, colour.shade_tables, SHADE_LEVELS * 256);
  at += SHADE_LEVELS * 256;
  std::memcpy(bytes + at, colour.colour_ramps + 256, (SHADE_LEVELS - 1) * 256);
  // Written beside and renamed over, so a start that is cut short never leaves half a cache
  // that the next start would use without question.
  platform::replace_file(cache_path, bytes, sizeof bytes);
}
}  // namespace

int build_colour_tables(const char* palette_path, const char* cache_path) {
  if (!load_palette_bmp(palette_path)) return 0;
  if (FILE* f = platform::open_file(cache_path, "rb")) {
    // One byte more than a cache holds tells a long file from a whole one.
    static uint8_t bytes[PALETTE_CACHE_BYTES + 1];
    const size_t size = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (size == PALETTE_CACHE_BYTES) {
      read_cache(bytes);
      return 1;
    }
    // A cut-short or foreign file would give wrong colours without a word: compute and rewrite.
    platform::report_unreadable(cache_path, size < PALETTE_CACHE_BYTES
                                                ? "too short for the colour tables; they are computed again"
                                                : "too long for the colour tables; they are computed again");
  }
  compute_tables();
  write_cache(cache_path);  // when it cannot be written the tables live in memory only
  return 1;
}
