#include "platform/picture_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {
constexpr long MAX_FILE = 64L * 1024 * 1024;
constexpr int64_t MAX_SIDE = 16384;

// Compression kinds of the information header.
constexpr uint32_t PLAIN = 0, RLE8 = 1, RLE4 = 2, BIT_FIELDS = 3;

using Bytes = std::vector<uint8_t>;

uint32_t u16(const Bytes& b, size_t at) { return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0; }
uint32_t u32(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24) : 0;
}

bool read_all(const char* path, Bytes& out) {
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

struct Header {
  int64_t width = 0, height = 0;  // height made positive
  bool top_down = false;
  uint32_t bits = 0, compression = PLAIN, colours_used = 0, size = 0, pixel_offset = 0;
};

// The two headers; 0 when the file is not a bitmap this loader draws.
int read_header(const Bytes& file, Header& h) {
  if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') return 0;
  h.pixel_offset = u32(file, 10);
  h.size = u32(file, 14);
  if (h.size == 12) {
    h.width = u16(file, 18);
    h.height = static_cast<int16_t>(u16(file, 20));
    h.bits = u16(file, 24);
  } else if (h.size >= 40 && file.size() >= 54) {
    h.width = static_cast<int32_t>(u32(file, 18));
    h.height = static_cast<int32_t>(u32(file, 22));  // negated below in 64 bits: INT_MIN is a height too
    h.bits = u16(file, 28);
    h.compression = u32(file, 30);
    h.colours_used = u32(file, 46);
  } else {
    return 0;
  }
  h.top_down = h.height < 0;
  if (h.top_down) h.height = -h.height;
  if (h.width <= 0 || h.height <= 0 || h.width > MAX_SIDE || h.height > MAX_SIDE) return 0;
  switch (h.compression) {
    case PLAIN: return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case BIT_FIELDS: return h.bits == 16 || h.bits == 32;
    // Run-length pictures are bottom-up only.
    case RLE8: return h.bits == 8 && !h.top_down;
    case RLE4: return h.bits == 4 && !h.top_down;
    default: return 0;
  }
}

// Colour table: file index -> display index, keeping an index whose colour is the same.
void read_colour_map(const Bytes& file, const Header& h, const PaletteEntry* palette, uint8_t map[256]) {
  const size_t entry_size = h.size == 12 ? 3 : 4;
  const size_t table_at = 14 + static_cast<size_t>(h.size);
  const uint32_t count = std::min<uint32_t>(h.colours_used ? h.colours_used : (1u << h.bits), 256);
  for (uint32_t i = 0; i < 256; ++i) {
    int b = 0, g = 0, r = 0;
    const size_t at = table_at + i * entry_size;
    if (i < count && at + 3 <= file.size()) b = file[at], g = file[at + 1], r = file[at + 2];
    const PaletteEntry& same = palette[i];
    map[i] = (same.red == r && same.green == g && same.blue == b) ? static_cast<uint8_t>(i)
                                                                   : static_cast<uint8_t>(nearest_palette_index(palette, r, g, b));
  }
}

// One colour channel of a direct-colour pixel: its mask, scaled to 0..255 whatever its width.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t top = 0;  // the largest value under the mask
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    top = m >> shift;
  }
  int of(uint32_t pixel) const {
    return top ? static_cast<int>((((pixel & mask) >> shift) * 255 + top / 2) / top) : 0;
  }
};

// Run-length rows (bottom-up) into `indices`, the top-left draw_w x draw_h of the picture; a
// pixel the data leaves out (a delta, an early end of line or of the file) stays index 0. Runs
// past a row's end are cut there, deltas past the top end the picture, and pixels outside the
// drawn part are counted, not visited, so a hostile file costs no more than its size. True when
// the data ends before the picture does (no end-of-bitmap and rows still to come): cut short.
bool decode_run_lengths(const Bytes& file, const Header& h, int draw_w, int draw_h, Bytes& indices) {
  const bool four = h.bits == 4;
  const size_t end = file.size();
  size_t at = h.pixel_offset;
  int64_t x = 0, row = 0;  // row 0 is the bottom one
  // `n` pixels from x on the current row; pixel k's index from `index(k)`.
  auto put = [&](int64_t n, auto index) {
    n = std::min(n, h.width - x);
    const int64_t y = h.height - 1 - row;
    if (y < draw_h)
      for (int64_t k = 0; k < n && x + k < draw_w; ++k) indices[y * draw_w + x + k] = index(k);
    x += std::max<int64_t>(n, 0);
  };
  while (row < h.height) {
    // Out of data: only a last row already full lacks nothing (the end markers are missing).
    if (end - std::min(at, end) < 2) return !(row == h.height - 1 && x >= h.width);
    const uint8_t count = file[at], value = file[at + 1];
    at += 2;
    if (count > 0) {
      put(count, [&](int64_t k) -> uint8_t { return four ? ((k & 1) ? value & 15 : value >> 4) : value; });
    } else if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      return false;
    } else if (value == 2) {  // delta: right and up
      if (end - at < 2) return true;
      x += file[at];
      row += file[at + 1];
      at += 2;
    } else {  // `value` indices as they stand, padded to an even number of bytes
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (end - at < bytes) return true;
      const size_t from = at;
      put(value, [&](int64_t k) -> uint8_t {
        return four ? ((k & 1) ? file[from + k / 2] & 15 : file[from + k / 2] >> 4) : file[from + k];
      });
      at += (bytes + 1) & ~size_t{1};
    }
  }
  return false;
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
  Bytes file;
  Header h;
  if (!target || !palette || !read_all(path, file) || !read_header(file, h)) return 0;
  uint8_t map[256] = {};
  if (h.bits <= 8) read_colour_map(file, h, palette, map);
  // Direct colour: the masks of the file, or 5-5-5 and 8-8-8 without them. The three masks
  // follow the 40-byte header, where the larger headers hold them too.
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (h.bits == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
  if (h.compression == BIT_FIELDS) {
    if (file.size() < 66) return 0;
    for (int k = 0; k < 3; ++k) masks[k] = u32(file, 54 + 4 * k) & (h.bits == 16 ? 0xFFFF : 0xFFFFFFFF);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  SurfaceAccess access;
  if (!surface_lock(target, &access)) return 0;
  const int draw_w = static_cast<int>(std::min<int64_t>({width, h.width, access.width}));
  const int draw_h = static_cast<int>(std::min<int64_t>({height, h.height, access.height}));
  if (draw_w <= 0 || draw_h <= 0) {
    surface_unlock(target);
    return 1;
  }
  if (h.compression == RLE8 || h.compression == RLE4) {
    Bytes indices(static_cast<size_t>(draw_w) * draw_h, 0);
    const bool cut_short = decode_run_lengths(file, h, draw_w, draw_h, indices);
    for (int y = 0; y < draw_h; ++y)
      for (int x = 0; x < draw_w; ++x) access.pixels[y * access.pitch + x] = map[indices[y * draw_w + x]];
    surface_unlock(target);
    return cut_short ? 2 : 1;
  }
  const uint64_t row_bytes = ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4;
  const uint32_t pixel_bytes = h.bits / 8;
  // Direct-colour pictures repeat few colours; remember the last match.
  uint32_t last_pixel = 0, last_index = 0;
  bool remembered = false, cut_short = false;
  for (int y = 0; y < draw_h; ++y) {
    const uint64_t file_row = h.top_down ? y : (h.height - 1 - y);
    const uint64_t row_at = h.pixel_offset + file_row * row_bytes;
    uint8_t* out = access.pixels + y * access.pitch;
    for (int x = 0; x < draw_w; ++x) {
      if (h.bits <= 8) {
        const uint64_t at = row_at + (static_cast<uint64_t>(x) * h.bits) / 8;
        if (at >= file.size()) {
          cut_short = true;
          break;
        }
        const uint32_t byte = file[at];
        const uint32_t index = h.bits == 8 ? byte : h.bits == 4 ? ((x & 1) ? (byte & 15) : (byte >> 4)) : (byte >> (7 - (x & 7))) & 1;
        out[x] = map[index];
        continue;
      }
      const uint64_t at = row_at + static_cast<uint64_t>(x) * pixel_bytes;
      if (at + pixel_bytes > file.size()) {
        cut_short = true;
        break;
      }
      uint32_t pixel = 0;
      for (uint32_t k = 0; k < pixel_bytes; ++k) pixel |= uint32_t{file[at + k]} << (8 * k);
      if (!remembered || pixel != last_pixel) {
        remembered = true;
        last_pixel = pixel;
        last_index = static_cast<uint32_t>(nearest_palette_index(palette, red.of(pixel), green.of(pixel), blue.of(pixel)));
      }
      out[x] = static_cast<uint8_t>(last_index);
    }
  }
  surface_unlock(target);
  return cut_short ? 2 : 1;
}

}  // namespace platform
