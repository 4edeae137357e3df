#include "platform/picture_file.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {
constexpr long MAX_FILE = 64L * 1024 * 1024;
constexpr int MAX_SIDE = 16384;

uint32_t u16(const std::vector<uint8_t>& b, size_t at) {
  return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0;
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24) : 0;
}

bool read_all(const char* path, std::vector<uint8_t>& out) {
  FILE* f = open_file(path, "rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out.size() + n > static_cast<size_t>(MAX_FILE)) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  std::fclose(f);
  return true;
}
}  // namespace

int nearest_palette_index(const PaletteEntry* palette, int red, int green, int blue) {
  int best = 0;
  int best_distance = 0x7FFFFFFF;
  for (int p = 0; p < 256; ++p) {
    int dr = palette[p].red - red, dg = palette[p].green - green, db = palette[p].blue - blue;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = p;
    }
  }
  return best;
}

int picture_draw_file(Surface* target, const char* path, int width, int height, const PaletteEntry* palette) {
  std::vector<uint8_t> file;
  if (!target || !palette || !read_all(path, file)) return 0;
  if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') return 0;
  const uint32_t pixel_offset = u32(file, 10);
  const uint32_t header_size = u32(file, 14);
  int32_t w, h;
  uint32_t bpp, compression = 0, colours_used = 0;
  if (header_size == 12) {
    w = static_cast<int32_t>(u16(file, 18));
    h = static_cast<int16_t>(u16(file, 20));
    bpp = u16(file, 24);
  } else if (header_size >= 40 && file.size() >= 54) {
    w = static_cast<int32_t>(u32(file, 18));
    h = static_cast<int32_t>(u32(file, 22));
    bpp = u16(file, 28);
    compression = u32(file, 30);
    colours_used = u32(file, 46);
  } else {
    return 0;
  }
  const bool top_down = h < 0;
  if (top_down) h = -h;
  if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  if (!(compression == 0 || (compression == 3 && bpp == 32))) return 0;

  // Colour table: index -> display index, keeping an index whose colour is the same.
  uint8_t map[256] = {};
  if (bpp <= 8) {
    const size_t entry_size = header_size == 12 ? 3 : 4;
    const size_t table_at = 14 + header_size;
    uint32_t count = colours_used ? colours_used : (1u << bpp);
    if (count > 256) count = 256;
    for (uint32_t i = 0; i < 256; ++i) {
      int b = 0, g = 0, r = 0;
      size_t at = table_at + i * entry_size;
      if (i < count && at + 3 <= file.size()) {
        b = file[at];
        g = file[at + 1];
        r = file[at + 2];
      }
      const PaletteEntry& same = palette[i];
      map[i] = (same.red == r && same.green == g && same.blue == b)
                   ? static_cast<uint8_t>(i)
                   : static_cast<uint8_t>(nearest_palette_index(palette, r, g, b));
    }
  }

  SurfaceAccess access;
  if (!surface_lock(target, &access)) return 0;
  const uint64_t row_bytes = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  const int draw_w = std::min(width, std::min(w, access.width));
  const int draw_h = std::min(height, std::min(h, access.height));
  // Direct-colour pictures repeat few colours; remember the last match.
  uint32_t last_rgb = 0xFFFFFFFF;
  uint8_t last_index = 0;
  for (int y = 0; y < draw_h; ++y) {
    const uint64_t file_row = top_down ? y : (h - 1 - y);
    const uint64_t row_at = pixel_offset + file_row * row_bytes;
    uint8_t* out = access.pixels + y * access.pitch;
    for (int x = 0; x < draw_w; ++x) {
      uint64_t at;
      if (bpp <= 8) {
        at = row_at + (static_cast<uint64_t>(x) * bpp) / 8;
        if (at >= file.size()) break;
        uint32_t byte = file[at], index;
        if (bpp == 8) index = byte;
        else if (bpp == 4) index = (x & 1) ? (byte & 15) : (byte >> 4);
        else index = (byte >> (7 - (x & 7))) & 1;
        out[x] = map[index];
      } else {
        at = row_at + static_cast<uint64_t>(x) * (bpp / 8);
        if (at + 3 > file.size()) break;
        uint32_t rgb = file[at + 2] << 16 | file[at + 1] << 8 | file[at];
        if (rgb != last_rgb) {
          last_rgb = rgb;
          last_index = static_cast<uint8_t>(nearest_palette_index(palette, file[at + 2], file[at + 1], file[at]));
        }
        out[x] = last_index;
      }
    }
  }
  surface_unlock(target);
  return 1;
}

}  // namespace platform
