// The cost of our text layer: draw_text_fmt and a text context with an outline height, each
// beside FreeType loading and copying the same glyphs from the same face file into a frame.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/headless/headless_host.h"

namespace {

const char LINE[] = "STAGE 3  TURN 12  ITEM 5";
const char BITMAP_FACE[] = "/usr/share/fonts/X11/misc/shnm6x12a.pcf.gz";
const char OUTLINE_FACE[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Display {
  platform::HeadlessHost host;
  Display() {
    reset_shell();
    platform::set_host(&host);
    host.open_window("bench");
    for (int i = 0; i < 256; ++i) colour.palette_entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    init_display(1, 320, 240);
    platform::palette_set_entries(0, 256, colour.palette_entries);
    alloc_font_record();
  }
  ~Display() {
    free_font_record();
    platform::device_release();
    reset_display();
  }
};

void our_draw_text_fmt(benchmark::State& state) {
  Display d;
  for (auto _ : state) draw_text_fmt(10, 10, "STAGE %d  TURN %d  ITEM %d", 3, 12, 5);
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof LINE - 1));
}

void our_outline_text(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    begin_text(20);
    set_text_colors(0xFFFFFF, 0, 1);
    text_out(10, 10, LINE);
    end_text();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof LINE - 1));
}

// The peer: a face opened once, each glyph loaded, rendered and its set bits copied to a frame.
void freetype_direct(benchmark::State& state, const char* path, int pixels) {
  FT_Library library;
  FT_Face face;
  FT_Init_FreeType(&library);
  if (FT_New_Face(library, path, 0, &face)) {
    state.SkipWithError("face file missing");
    FT_Done_FreeType(library);
    return;
  }
  if (face->num_fixed_sizes) FT_Select_Size(face, 0);
  else FT_Set_Pixel_Sizes(face, 0, pixels);
  std::vector<uint8_t> frame(320 * 240);
  for (auto _ : state) {
    int pen = 10;
    const int baseline = 10 + int(face->size->metrics.ascender >> 6);
    for (const char* p = LINE; *p; ++p) {
      if (FT_Load_Char(face, FT_ULong(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) continue;
      const FT_GlyphSlot g = face->glyph;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned column = 0; column < g->bitmap.width; ++column)
          if ((g->bitmap.buffer[row * g->bitmap.pitch + (column >> 3)] >> (7 - (column & 7))) & 1) {
            const int x = pen + g->bitmap_left + int(column), y = baseline - g->bitmap_top + int(row);
            if (x >= 0 && x < 320 && y >= 0 && y < 240) frame[y * 320 + x] = 255;
          }
      pen += int(g->advance.x >> 6);
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof LINE - 1));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(our_draw_text_fmt);
BENCHMARK_CAPTURE(freetype_direct, bitmap_12px, BITMAP_FACE, 12);
BENCHMARK(our_outline_text);
BENCHMARK_CAPTURE(freetype_direct, outline_20px, OUTLINE_FACE, 19);

BENCHMARK_MAIN();
