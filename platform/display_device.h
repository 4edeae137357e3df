// The display device: a fixed budget of display memory, a primary surface with one back
// buffer, off-screen 8-bit surfaces with a source colour key, and one 256-entry palette.
// Writing to the primary surface (copy or flip) shows it through the host.
// Surfaces are locked for pixel access or opened for drawing calls, never both at once.
#pragma once
#include <cstdint>

#include "host.h"

namespace platform {

struct Surface;

struct Rect {
  int32_t left, top, right, bottom;
};

struct SurfaceAccess {
  uint8_t* pixels;  // pixel (0, 0)
  int32_t pitch;    // bytes from one row to the next
  int32_t width, height;
};

constexpr int BLT_WAIT = 16;      // opaque copy
constexpr int BLT_SRCKEY = 1;     // with BLT_WAIT: skip source pixels in the source key
constexpr uint32_t DEFAULT_DISPLAY_MEMORY = 4u * 1024u * 1024u;

// Display, once at start: creates the device. 1 = created, 0 = no display (host window absent).
int device_create(uint32_t display_memory_bytes);
// Display, at shutdown: frees the device; every surface must be released first.
void device_release();
// Anyone: 1 while the device exists.
int device_exists();
// Display log: total and free display memory in bytes (0 without a device).
uint32_t device_total_memory();
uint32_t device_free_memory();
// Tests: every surface created from now on gets `extra` more bytes of pitch (default 0).
void device_set_extra_pitch(int extra);

// Display: the visible surface and its one back buffer (bytes taken twice). Null on failure.
Surface* surface_create_primary(int width, int height);
// Display: the back buffer attached to the primary surface (owned by it).
Surface* surface_back_buffer(Surface* primary);
// Display: an off-screen surface; null when the display memory is used up or the size is absurd.
Surface* surface_create(int width, int height);
// Display: frees a surface and its memory (the primary frees its back buffer too). Null is ignored.
void surface_release(Surface* surface);
// Anyone: the size of a surface (0 for null).
int surface_width(const Surface* surface);
int surface_height(const Surface* surface);
// Display: source colour key, low..high inclusive. Returns 1, 0 for null.
int surface_set_color_key(Surface* surface, int low, int high);
// Rectangle copies: copies `source_rect` of `source` to (x, y) of `target`. Refuses (0) any
// rectangle that does not lie wholly inside both surfaces, a locked or lost surface, an open
// drawing context, and a copy of a surface onto itself. 1 = copied.
int surface_blt_fast(Surface* target, int x, int y, Surface* source, const Rect* source_rect, int flags);
// Colour fill of `rect` (whole surface when null) with palette index `colour`. Refuses a
// rectangle outside the surface or a locked surface (0). 1 = filled.
int surface_fill(Surface* target, const Rect* rect, int colour);
// Display: shows the back buffer by exchanging it with the primary. 1 = flipped.
int surface_flip(Surface* primary);
// Pixel access: 1 with `access` filled; 0 when already locked, lost, open for drawing, or null.
int surface_lock(Surface* surface, SurfaceAccess* access);
// Pixel access: ends a lock. 1, or 0 when it was not locked.
int surface_unlock(Surface* surface);
// Drawing calls (text and shapes): like a lock, but marks the surface's drawing context open.
int surface_open_dc(Surface* surface, SurfaceAccess* access);
int surface_close_dc(Surface* surface);
// Anyone: 1 while the surface is locked / open for drawing.
int surface_is_locked(const Surface* surface);
// Anyone: a count that grows with every call that may change the surface's pixels (copies
// and fills into it, locks, drawing contexts, flips, restores); equal counts, equal pixels.
uint64_t surface_writes(const Surface* surface);
// Display, on re-activation: 1 when the surface lost its memory; restore gives it back
// (contents undefined). A lost surface refuses locks and copies.
int surface_is_lost(const Surface* surface);
int surface_restore(Surface* surface);
// Host (headless tests) or the SDL host on losing full screen: marks every surface lost.
void device_lose_surfaces();

// Display: the device palette, sent to the host with every present.
void palette_set_entries(int first, int count, const PaletteEntry* entries);
const PaletteEntry* palette_entries_now();

}  // namespace platform
