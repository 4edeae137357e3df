#include "platform/display_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

struct Surface {
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> memory;
  uint32_t bytes = 0;  // charged to the display memory
  int key_low = 0, key_high = 0;
  bool locked = false, dc_open = false, lost = false;
  bool primary = false;
  Surface* back = nullptr;  // the primary's attached back buffer
  uint64_t writes = 0;      // calls that may have changed the pixels (see surface_writes)
};

namespace {
constexpr int MAX_SIDE = 4096;

struct Device {
  bool exists = false;
  uint32_t total = 0, used = 0;
  int extra_pitch = 0;
  std::vector<Surface*> surfaces;
  PaletteEntry palette[256] = {};
  Surface* primary = nullptr;
};
Device device;

Surface* make_surface(int width, int height, uint32_t charge_factor) {
  if (!device.exists || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
  int pitch = ((width + 3) & ~3) + device.extra_pitch;
  uint32_t bytes = static_cast<uint32_t>(pitch) * static_cast<uint32_t>(height);
  if (bytes * charge_factor > device.total - device.used) return nullptr;
  auto* s = new Surface;
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  s->memory.assign(bytes, 0);
  s->bytes = bytes;
  device.used += bytes;
  device.surfaces.push_back(s);
  return s;
}

void free_surface(Surface* s) {
  device.used -= std::min(device.used, s->bytes);
  device.surfaces.erase(std::remove(device.surfaces.begin(), device.surfaces.end(), s), device.surfaces.end());
  delete s;
}

bool usable(const Surface* s) { return s && !s->locked && !s->dc_open && !s->lost; }

#if defined(__SSE2__)
// Keyed rows of at least 8 pixels; Single: a key of one colour (low == high), one comparison.
template <bool Single>
void keyed_blocks(uint8_t* to, int to_pitch, const uint8_t* from, int from_pitch, int w, int h, int low, int high) {
  const __m128i base = _mm_set1_epi8(static_cast<char>(low)), span = _mm_set1_epi8(static_cast<char>(high - low));
  auto merge = [&](__m128i s, __m128i d) {
    // In the key exactly when s - low, taken unsigned, is at most high - low.
    const __m128i keyed =
        Single ? _mm_cmpeq_epi8(s, base) : _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(s, base), span), span);
    return _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s));
  };
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto load8 = [](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  auto store8 = [](uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); };
  // A row's last block overlaps the one before it. It is worked out before anything of the row
  // is stored, so no load waits for an overlapping store; a pixel copied twice is the same.
  for (int row = 0; row < h; ++row, to += to_pitch, from += from_pitch) {
    if (w < 16) {
      const __m128i last = merge(load8(from + w - 8), load8(to + w - 8));
      store8(to, merge(load8(from), load8(to)));
      store8(to + w - 8, last);
    } else {
      const __m128i last = merge(load(from + w - 16), load(to + w - 16));
      for (int i = 0; i < w - 16; i += 16) store(to + i, merge(load(from + i), load(to + i)));
      store(to + w - 16, last);
    }
  }
}
#endif

// A keyed copy of w x h pixels: the source pixels outside low..high (0 <= low <= high <= 255).
void keyed_copy(uint8_t* to, int to_pitch, const uint8_t* from, int from_pitch, int w, int h, int low, int high) {
#if defined(__SSE2__)
  if (w >= 8) {
    if (low == high) keyed_blocks<true>(to, to_pitch, from, from_pitch, w, h, low, high);
    else keyed_blocks<false>(to, to_pitch, from, from_pitch, w, h, low, high);
    return;
  }
#endif
  for (int row = 0; row < h; ++row, to += to_pitch, from += from_pitch)
    for (int i = 0; i < w; ++i)
      if (from[i] < low || from[i] > high) to[i] = from[i];
}

// One row of an opaque copy. Tile rows are short, where a call of memcpy costs more than the copy.
void copy_row(uint8_t* to, const uint8_t* from, int w) {
#if defined(__SSE2__)
  if (w >= 16 && w <= 32) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + w - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + w - 16), tail);
    return;
  }
#endif
  std::memcpy(to, from, w);
}

void show(Surface* primary) {
  host().present(primary->memory.data(), primary->pitch, primary->width, primary->height, device.palette);
}
}  // namespace

int device_create(uint32_t display_memory_bytes) {
  if (device.exists) return 1;
  if (!host().has_display()) return 0;
  device = Device{};
  device.exists = true;
  device.total = display_memory_bytes;
  return 1;
}

void device_release() {
  for (Surface* s : std::vector<Surface*>(device.surfaces)) delete s;
  device = Device{};
}

int device_exists() { return device.exists ? 1 : 0; }
uint32_t device_total_memory() { return device.exists ? device.total : 0; }
uint32_t device_free_memory() { return device.exists ? device.total - device.used : 0; }
void device_set_extra_pitch(int extra) { device.extra_pitch = std::clamp(extra, 0, 1024); }

Surface* surface_create_primary(int width, int height) {
  if (device.primary) return nullptr;
  Surface* front = make_surface(width, height, 2);
  if (!front) return nullptr;
  Surface* back = make_surface(width, height, 1);
  if (!back) {
    free_surface(front);
    return nullptr;
  }
  front->primary = true;
  front->back = back;
  device.primary = front;
  return front;
}

Surface* surface_back_buffer(Surface* primary) { return primary ? primary->back : nullptr; }

Surface* surface_create(int width, int height) { return make_surface(width, height, 1); }

void surface_release(Surface* s) {
  if (!s) return;
  if (s->primary) {
    if (s->back) free_surface(s->back);
    device.primary = nullptr;
  }
  free_surface(s);
}

int surface_width(const Surface* s) { return s ? s->width : 0; }
int surface_height(const Surface* s) { return s ? s->height : 0; }

int surface_set_color_key(Surface* s, int low, int high) {
  if (!s) return 0;
  s->key_low = low;
  s->key_high = high;
  return 1;
}

int surface_blt_fast(Surface* target, int x, int y, Surface* source, const Rect* r, int flags) {
  if (!usable(target) || !usable(source) || target == source) return 0;
  Rect whole{0, 0, source->width, source->height};
  const Rect& sr = r ? *r : whole;
  if (sr.left < 0 || sr.top < 0 || sr.right > source->width || sr.bottom > source->height ||
      sr.right < sr.left || sr.bottom < sr.top)
    return 0;
  int w = sr.right - sr.left, h = sr.bottom - sr.top;
  if (x < 0 || y < 0 || x + w > target->width || y + h > target->height) return 0;
  const int low = std::max(source->key_low, 0), high = std::min(source->key_high, 255);
  const bool keyed = (flags & BLT_SRCKEY) != 0 && low <= high;  // a key no pixel can have is none
  const uint8_t* from = source->memory.data() + sr.top * source->pitch + sr.left;
  uint8_t* to = target->memory.data() + y * target->pitch + x;
  ++target->writes;
  if (keyed) keyed_copy(to, target->pitch, from, source->pitch, w, h, low, high);
  else
    for (int row = 0; row < h; ++row) copy_row(to + row * target->pitch, from + row * source->pitch, w);
  if (target->primary) show(target);
  return 1;
}

int surface_fill(Surface* target, const Rect* r, int colour) {
  if (!usable(target)) return 0;
  Rect whole{0, 0, target->width, target->height};
  const Rect& fr = r ? *r : whole;
  if (fr.left < 0 || fr.top < 0 || fr.right > target->width || fr.bottom > target->height ||
      fr.right < fr.left || fr.bottom < fr.top)
    return 0;
  ++target->writes;
  for (int row = fr.top; row < fr.bottom; ++row)
    std::memset(target->memory.data() + row * target->pitch + fr.left, colour & 0xFF, fr.right - fr.left);
  if (target->primary) show(target);
  return 1;
}

int surface_flip(Surface* primary) {
  if (!primary || !primary->primary || !usable(primary) || !usable(primary->back)) return 0;
  primary->memory.swap(primary->back->memory);
  ++primary->writes;
  ++primary->back->writes;
  show(primary);
  return 1;
}

int surface_lock(Surface* s, SurfaceAccess* access) {
  if (!usable(s) || !access) return 0;
  s->locked = true;
  ++s->writes;
  *access = SurfaceAccess{s->memory.data(), s->pitch, s->width, s->height};
  return 1;
}

int surface_unlock(Surface* s) {
  if (!s || !s->locked) return 0;
  s->locked = false;
  return 1;
}

int surface_open_dc(Surface* s, SurfaceAccess* access) {
  if (!usable(s) || !access) return 0;
  s->dc_open = true;
  ++s->writes;
  *access = SurfaceAccess{s->memory.data(), s->pitch, s->width, s->height};
  return 1;
}

int surface_close_dc(Surface* s) {
  if (!s || !s->dc_open) return 0;
  s->dc_open = false;
  return 1;
}

int surface_is_locked(const Surface* s) { return s && (s->locked || s->dc_open) ? 1 : 0; }
int surface_is_lost(const Surface* s) { return s && s->lost ? 1 : 0; }
uint64_t surface_writes(const Surface* s) { return s ? s->writes : 0; }

int surface_restore(Surface* s) {
  if (!s) return 0;
  if (s->lost) {
    s->lost = false;
    ++s->writes;
    std::fill(s->memory.begin(), s->memory.end(), 0);
    if (s->back) surface_restore(s->back);
  }
  return 1;
}

void device_lose_surfaces() {
  for (Surface* s : device.surfaces) s->lost = true;
}

void palette_set_entries(int first, int count, const PaletteEntry* entries) {
  if (!entries || first < 0 || count < 1 || first + count > 256) return;
  std::copy(entries, entries + count, device.palette + first);
}

const PaletteEntry* palette_entries_now() { return device.palette; }

}  // namespace platform
