// The cost of our text layer: draw_text_fmt, a text context with an outline height, and a screen
// of 10-pixel Japanese text (the editor's labels, in the compressed bitmap face), each beside
// FreeType loading and copying the same glyphs from the same face file into a frame.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/headless/headless_host.h"
#include "platform/text_encoding.h"

namespace {

const char LINE[] = "STAGE 3  TURN 12  ITEM 5";
const char BITMAP_FACE[] = "/usr/share/fonts/X11/misc/shnm6x12a.pcf.gz";
const char OUTLINE_FACE[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char JAPANESE_FACE[] = "/usr/share/fonts/X11/misc/mplus_j10r.pcf.gz";           // full width, JIS codes
const char JAPANESE_HALF_FACE[] = "/usr/share/fonts/X11/misc/mplus_j10r-iso.pcf.gz";  // half width, Latin-1
// The editor screen's labels, one every 15 pixels.
const char* const JAPANESE_LINES[] = {
    " ０　１　２　３　４　５　６　７　８　９ ",
    " ↑ ",
    "F 1：前のステージへ",
    "F 2：次のステージへ",
    "F 3：新規作成",
    "F 4：初期位置設定",
    "F 5：ブロック回転",
    "F 6：保存して終了",
    "F 7：保存せずに終了",
    "F 8：　－",
    "F 9：画面キャプチャ",
    " Ｃ： 90°回転",
    " Ｘ：180°回転",
    " Ｚ：-90°回転",
};
constexpr int JAPANESE_LINE_COUNT = sizeof JAPANESE_LINES / sizeof JAPANESE_LINES[0];

struct JapaneseScreen {
  char lines[JAPANESE_LINE_COUNT][96];
  int64_t characters = 0;
  JapaneseScreen() {
    for (int i = 0; i < JAPANESE_LINE_COUNT; ++i) {
      platform::utf8_to_cp932(JAPANESE_LINES[i], lines[i], sizeof lines[i]);
      for (const char* p = lines[i]; *p; p += uint8_t(*p) >= 0x81 && p[1] ? 2 : 1) ++characters;
    }
  }
};

// The JIS X 0208 code of a code page 932 double-byte character: the bitmap face's own codes.
unsigned jis_code(unsigned char lead, unsigned char trail) {
  unsigned row = (lead >= 0xE0 ? lead - 0x40u : lead) - 0x81u;
  unsigned high = row * 2 + 0x21, low;
  if (trail >= 0x9F) {
    ++high;
    low = trail - 0x9Fu + 0x21;
  } else {
    low = trail - 0x40u + 0x21 - (trail >= 0x80 ? 1 : 0);
  }
  return high << 8 | low;
}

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

// What the peers do with a rendered glyph: its set bits copied into a 320 x 240 frame at the pen.
// Returns the pen's advance.
int copy_glyph(const FT_GlyphSlot g, int pen, int baseline, uint8_t* frame) {
  for (unsigned row = 0; row < g->bitmap.rows; ++row)
    for (unsigned column = 0; column < g->bitmap.width; ++column)
      if ((g->bitmap.buffer[row * g->bitmap.pitch + (column >> 3)] >> (7 - (column & 7))) & 1) {
        const int x = pen + g->bitmap_left + int(column), y = baseline - g->bitmap_top + int(row);
        if (x >= 0 && x < 320 && y >= 0 && y < 240) frame[y * 320 + x] = 255;
      }
  return int(g->advance.x >> 6);
}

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

void our_japanese_screen(benchmark::State& state) {
  Display d;
  const JapaneseScreen screen;
  for (auto _ : state) {
    begin_text(10);
    set_text_colors(0xFFFFFF, 0, 0);
    for (int i = 0; i < JAPANESE_LINE_COUNT; ++i) text_out(10, 15 * i, screen.lines[i]);
    end_text();
    draw_text_fmt(248, 40, "STAGE %d ", 1);  // the editor's 12-pixel line between its screens
  }
  state.SetItemsProcessed(state.iterations() * screen.characters);
}

// The peer of a screen: the two bitmap faces opened once (the full-width one by its own codes),
// every glyph loaded from them and copied to a frame on every pass.
void freetype_japanese_screen(benchmark::State& state) {
  const JapaneseScreen screen;
  FT_Library library;
  FT_Face full, half;
  FT_Init_FreeType(&library);
  if (FT_New_Face(library, JAPANESE_FACE, 0, &full) || full->num_charmaps < 1) {
    state.SkipWithError("face file missing");
    FT_Done_FreeType(library);
    return;
  }
  if (FT_New_Face(library, JAPANESE_HALF_FACE, 0, &half) || half->num_charmaps < 1) {
    state.SkipWithError("face file missing");
    FT_Done_Face(full);
    FT_Done_FreeType(library);
    return;
  }
  for (FT_Face face : {full, half}) {
    FT_Select_Size(face, 0);
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  std::vector<uint8_t> frame(320 * 240);
  for (auto _ : state) {
    for (int i = 0; i < JAPANESE_LINE_COUNT; ++i) {
      int pen = 10;
      const int baseline = 15 * i + int(full->size->metrics.ascender >> 6);
      for (const char* p = screen.lines[i]; *p;) {
        const bool double_byte = uint8_t(*p) >= 0x81 && p[1];
        const FT_Face face = double_byte ? full : half;
        const FT_UInt index =
            FT_Get_Char_Index(face, double_byte ? jis_code(uint8_t(p[0]), uint8_t(p[1])) : uint8_t(*p));
        p += double_byte ? 2 : 1;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) continue;
        pen += copy_glyph(face->glyph, pen, baseline, frame.data());
      }
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * screen.characters);
  FT_Done_Face(half);
  FT_Done_Face(full);
  FT_Done_FreeType(library);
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
      pen += copy_glyph(face->glyph, pen, baseline, frame.data());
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
BENCHMARK(our_japanese_screen);
BENCHMARK(freetype_japanese_screen);

BENCHMARK_MAIN();
