// F9 screenshots: the draw target as an uncompressed 8-bit bitmap "scrNNNN.bmp" in the
// program's folder.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/core.h"
#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "platform/display_device.h"
#include "platform/files.h"

namespace {

constexpr int HEADER_BYTES = 54, PALETTE_BYTES = 1024;
constexpr int PIXEL_BYTES = FRAME_WIDTH * FRAME_HEIGHT;
constexpr int FILE_BYTES = HEADER_BYTES + PALETTE_BYTES + PIXEL_BYTES;  // 77878

// Built here rather than on the stack; F9 is rare, the frame loop never allocates for it.
uint8_t file_image[FILE_BYTES];

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

int program_path(const char* name, char* out, size_t capacity) {
  const int n = std::snprintf(out, capacity, "%s%s", program_directory(), name ? name : "");
  return n > 0 && static_cast<size_t>(n) < capacity;
}

}  // namespace

void take_screenshot() {
  // Existing names are looked for where the file is written, so that each press takes the
  // next free number even when the working folder is elsewhere.
  char name[16], path[512];
  for (int n = 0; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "scr%04d.bmp", n);
    if (!program_path(name, path, sizeof path)) return;
    errno = 0;
    if (FILE* f = platform::open_file(path, "rb")) {
      std::fclose(f);
      continue;
    }
    // Anything else of that name (a folder, a pipe) takes the number too.
    if (errno != ENOENT) continue;
    write_screenshot(name);
    return;
  }
}

int write_screenshot(const char* name) {
  char path[512];
  if (!program_path(name, path, sizeof path)) return 0;
  platform::Surface* surface = draw_target_surface();
  platform::SurfaceAccess a;
  if (!surface || !platform::surface_lock(surface, &a)) return 0;
  // A target smaller than the frame has no 320 x 240 pixels to give.
  if (a.width < FRAME_WIDTH || a.height < FRAME_HEIGHT) {
    platform::surface_unlock(surface);
    return 0;
  }
  uint8_t* h = file_image;
  std::memset(h, 0, HEADER_BYTES);
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, FILE_BYTES);
  put32(h + 10, HEADER_BYTES + PALETTE_BYTES);
  put32(h + 14, 40);
  put32(h + 18, FRAME_WIDTH);
  put32(h + 22, FRAME_HEIGHT);
  put16(h + 26, 1);
  put16(h + 28, 8);
  put32(h + 34, PIXEL_BYTES);
  put32(h + 46, 256);
  put32(h + 50, 1);
  uint8_t* entry = file_image + HEADER_BYTES;
  for (const auto& e : colour.palette_entries) {
    *entry++ = e.blue;
    *entry++ = e.green;
    *entry++ = e.red;
    *entry++ = 0;
  }
  uint8_t* row = file_image + HEADER_BYTES + PALETTE_BYTES;
  for (int i = 0; i < FRAME_HEIGHT; ++i, row += FRAME_WIDTH)
    std::memcpy(row, a.pixels + static_cast<intptr_t>(FRAME_HEIGHT - 1 - i) * a.pitch, FRAME_WIDTH);
  platform::surface_unlock(surface);
  // Written beside the name and renamed over it: a file of that name is never left half-written.
  return platform::replace_file(path, file_image, FILE_BYTES);
}
