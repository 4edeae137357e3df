// The display every drawing benchmark draws on: the headless host, the back buffer and the
// play view's pictures, made once per run. Benchmark files of this folder share it: a file
// added here (text drawing, say) joins draw_bench, registers with BENCHMARK() and calls
// bench_display() before its loop.
#pragma once
#include <cstdint>

#include "engine/display/display.h"

constexpr int CANVAS_SLOT = 1;   // 250 x 240: the stage view composed from tiles
constexpr int SHEET_SLOT = 4;    // 400 x 20: twenty 20 x 20 tiles, colour 0 transparent
constexpr int OVERLAY_SLOT = 5;  // 240 x 240: the keyed frame picture over the view

// Creates the display on first use; later calls return at once.
void bench_display();
// The pixel pattern of each picture (also used to fill the peers' surfaces).
uint8_t sheet_pixel(int x, int y);
uint8_t overlay_pixel(int x, int y);
uint8_t canvas_pixel(int x, int y);
