// The drawing's costs beside peers doing the same work, in one run, with the goal ratios
// printed at the end. `draw_bench --once` instead does each measured operation exactly once,
// each in a function of its own, for instruction counts that repeat exactly:
//   valgrind --tool=callgrind --callgrind-out-file=draw.cg draw_bench --once
//   callgrind_annotate --inclusive=yes draw.cg | grep once_
#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_display.h"
#include "engine/display/palette.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "reference.h"

// --- The display and its pictures ---

namespace {
platform::HeadlessHost host;

void paint(platform::Surface* s, uint8_t (*f)(int, int)) {
  platform::SurfaceAccess a;
  platform::surface_lock(s, &a);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) a.pixels[y * a.pitch + x] = f(x, y);
  platform::surface_unlock(s);
}
}  // namespace

uint8_t sheet_pixel(int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (x / 20) * 12 + (x + y) % 9); }
uint8_t overlay_pixel(int x, int y) {
  const bool frame = x < 12 || y < 12 || x >= 228 || y >= 228;
  return frame || (x * y) % 53 == 0 ? static_cast<uint8_t>(200 + (x + y) % 40) : 0;
}
uint8_t canvas_pixel(int x, int y) { return static_cast<uint8_t>(x * 3 + y * 5 + 1); }

void bench_display() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  platform::set_host(&host);
  host.keep_frames = 0;
  host.open_window("bench");
  init_display(1, 320, 240);
  for (int i = 0; i < 256; ++i)
    colour.palette_entries[i] = {uint8_t(i * 37), uint8_t(i * 101), uint8_t(i * 13), 0};
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) colour.blend_table[a * 256 + b] = static_cast<uint8_t>((a + b) >> 1);
  build_sine_table();
  create_picture_slot(CANVAS_SLOT, 250, 240);
  paint(slot_surface(CANVAS_SLOT), canvas_pixel);
  create_picture_slot(SHEET_SLOT, 400, 20);
  paint(slot_surface(SHEET_SLOT), sheet_pixel);
  create_picture_slot(OVERLAY_SLOT, 240, 240);
  paint(slot_surface(OVERLAY_SLOT), overlay_pixel);
  paint(display.back_buffer, canvas_pixel);
}

namespace {

// --- The work: 169 tiles into the canvas, the canvas turned into the back buffer, the overlay ---

constexpr int TILES = 13, TILE = 20, SCROLL = 10, VIEW = 240;

void tile_at(int n, int& x, int& y, int& tile) {
  const int r = n / TILES, c = n % TILES;
  x = TILE * c - SCROLL;
  y = TILE * r - SCROLL;
  tile = (r * TILES + c) % 20;
}

void engine_tiles_keyed() {
  for (int n = 0; n < TILES * TILES; ++n) {
    int x, y, t;
    tile_at(n, x, y, t);
    slot_blit_keyed(CANVAS_SLOT, x, y, SHEET_SLOT, TILE * t, 0, TILE * t + TILE, TILE);
  }
}
void engine_tiles_opaque() {
  for (int n = 0; n < TILES * TILES; ++n) {
    int x, y, t;
    tile_at(n, x, y, t);
    slot_blit_opaque(CANVAS_SLOT, x, y, SHEET_SLOT, TILE * t, 0, TILE * t + TILE, TILE);
  }
}
void engine_rotate(int angle) { blit_rotated(0, 0, VIEW, VIEW, angle, CANVAS_SLOT, 0, 0, VIEW, VIEW, -1); }
void engine_overlay() { blit_keyed(0, 0, OVERLAY_SLOT, 0, 0, VIEW, VIEW); }

// The peers' copies of the same pictures.
struct Peers {
  SDL_Surface *sheet, *canvas, *overlay, *back, *view;
  pixman_image_t *canvas_image, *back_image;
  std::vector<uint8_t> canvas_bits, back_bits;
  std::vector<uint8_t> copy_from, copy_to;
  int tile_bytes = 0;
};

SDL_Surface* sdl_surface(int w, int h, uint8_t (*f)(int, int)) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i * 37), uint8_t(i * 101), uint8_t(i * 13), 255};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
  auto* p = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y * s->pitch + x] = f ? f(x, y) : 0;
  SDL_SetColorKey(s, SDL_TRUE, 0);
  return s;
}

Peers& peers() {
  static Peers p;
  static bool ready = false;
  if (ready) return p;
  ready = true;
  bench_display();
  p.sheet = sdl_surface(400, 20, sheet_pixel);
  p.canvas = sdl_surface(250, 240, canvas_pixel);
  p.overlay = sdl_surface(240, 240, overlay_pixel);
  p.back = sdl_surface(320, 240, canvas_pixel);
  p.view = sdl_surface(240, 240, canvas_pixel);
  p.canvas_bits.resize(252 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 250; ++x) p.canvas_bits[y * 252 + x] = canvas_pixel(x, y);
  p.back_bits.assign(320 * 240, 0);
  p.canvas_image = pixman_image_create_bits(PIXMAN_a8, 250, 240, reinterpret_cast<uint32_t*>(p.canvas_bits.data()), 252);
  p.back_image = pixman_image_create_bits(PIXMAN_a8, 320, 240, reinterpret_cast<uint32_t*>(p.back_bits.data()), 320);
  pixman_image_set_filter(p.canvas_image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (int n = 0; n < TILES * TILES; ++n) {
    int x, y, t;
    tile_at(n, x, y, t);
    const int w = std::min(x + TILE, 250) - std::max(x, 0), h = std::min(y + TILE, 240) - std::max(y, 0);
    p.tile_bytes += w * h;
  }
  p.copy_from.assign(320 * 240, 7);
  p.copy_to.assign(320 * 240, 0);
  return p;
}

void sdl_tiles() {
  Peers& p = peers();
  for (int n = 0; n < TILES * TILES; ++n) {
    int x, y, t;
    tile_at(n, x, y, t);
    SDL_Rect from{TILE * t, 0, TILE, TILE}, to{x, y, TILE, TILE};
    SDL_BlitSurface(p.sheet, &from, p.canvas, &to);
  }
}
void sdl_overlay() {
  Peers& p = peers();
  SDL_Rect from{0, 0, VIEW, VIEW}, to{0, 0, VIEW, VIEW};
  SDL_BlitSurface(p.overlay, &from, p.back, &to);
}
// The same mapping as the engine's, from the same table: destination pixel to source pixel.
void pixman_rotate(int angle) {
  Peers& p = peers();
  const double c = core.sine_table[angle + 90] / 360.0, s = core.sine_table[angle] / 360.0, h = VIEW / 2;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(c);
  t.matrix[0][1] = pixman_double_to_fixed(-s);
  t.matrix[0][2] = pixman_double_to_fixed(h - h * c + h * s);
  t.matrix[1][0] = pixman_double_to_fixed(s);
  t.matrix[1][1] = pixman_double_to_fixed(c);
  t.matrix[1][2] = pixman_double_to_fixed(h - h * s - h * c);
  pixman_image_set_transform(p.canvas_image, &t);
  pixman_image_composite32(PIXMAN_OP_SRC, p.canvas_image, nullptr, p.back_image, 0, 0, 0, 0, 0, 0, VIEW, VIEW);
}
void sdl_gfx_rotate(int angle) {
  SDL_Surface* turned = rotozoomSurface(peers().view, angle, 359.0 / 360.0, SMOOTHING_OFF);
  SDL_FreeSurface(turned);
}

// The plain loop, on copies of the same pixels.
std::vector<uint8_t> plain_target(320 * 240), plain_source;
void plain_rotate(int angle) {
  if (plain_source.empty()) {
    plain_source.resize(252 * 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 250; ++x) plain_source[y * 252 + x] = canvas_pixel(x, y);
  }
  reference::blit_rotated({plain_target.data(), 320, 320, 240}, {plain_source.data(), 252, 250, 240}, core.sine_table, 0,
                          0, VIEW, VIEW, angle, 0, 0, VIEW, VIEW, -1);
}

// --- Benchmarks ---

template <class F>
void run(benchmark::State& state, F f) {
  bench_display();
  peers();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
}

void copy_bytes(int n) {
  Peers& p = peers();
  std::memcpy(p.copy_to.data(), p.copy_from.data(), n);
  benchmark::DoNotOptimize(p.copy_to.data());
}

std::string colour_palette_path;
void colour_tables_fast() { build_colour_tables(colour_palette_path.c_str(), "no-such-folder/palfile.dat"); }
void colour_tables_plain() {
  static uint8_t blend[256 * 256], shade[SHADE_LEVELS * 256], ramps[SHADE_LEVELS * 256];
  reference::compute_colour_tables(blend, shade, ramps);
  benchmark::DoNotOptimize(blend);
}

void register_all() {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("tiles/engine_keyed", [](benchmark::State& s) { run(s, engine_tiles_keyed); });
  RegisterBenchmark("tiles/engine_opaque", [](benchmark::State& s) { run(s, engine_tiles_opaque); });
  RegisterBenchmark("tiles/sdl_keyed", [](benchmark::State& s) { run(s, sdl_tiles); });
  RegisterBenchmark("tiles/memcpy", [](benchmark::State& s) { run(s, [] { copy_bytes(peers().tile_bytes); }); });
  for (int angle : {0, 90, 37}) {
    const std::string a = std::to_string(angle);
    RegisterBenchmark(("rotate/engine/" + a).c_str(), [=](benchmark::State& s) { run(s, [=] { engine_rotate(angle); }); });
    RegisterBenchmark(("rotate/pixman/" + a).c_str(), [=](benchmark::State& s) { run(s, [=] { pixman_rotate(angle); }); });
    RegisterBenchmark(("rotate/sdl2_gfx/" + a).c_str(), [=](benchmark::State& s) { run(s, [=] { sdl_gfx_rotate(angle); }); });
    RegisterBenchmark(("rotate/plain/" + a).c_str(), [=](benchmark::State& s) { run(s, [=] { plain_rotate(angle); }); });
  }
  RegisterBenchmark("rotate/memcpy", [](benchmark::State& s) { run(s, [] { copy_bytes(VIEW * VIEW); }); });
  RegisterBenchmark("overlay/engine_keyed", [](benchmark::State& s) { run(s, engine_overlay); });
  RegisterBenchmark("overlay/sdl_keyed", [](benchmark::State& s) { run(s, sdl_overlay); });
  RegisterBenchmark("overlay/memcpy", [](benchmark::State& s) { run(s, [] { copy_bytes(VIEW * VIEW); }); });
  for (int angle : {0, 90, 37}) {
    const std::string a = std::to_string(angle);
    RegisterBenchmark(("play_view/engine/" + a).c_str(), [=](benchmark::State& s) {
      run(s, [=] {
        engine_tiles_keyed();
        engine_rotate(angle);
        engine_overlay();
      });
    });
    RegisterBenchmark(("play_view/peers/" + a).c_str(), [=](benchmark::State& s) {
      run(s, [=] {
        sdl_tiles();
        pixman_rotate(angle);
        sdl_overlay();
      });
    });
  }
  RegisterBenchmark("frame/blend_rect", [](benchmark::State& s) { run(s, [] { blend_rect(0, 0, 320, 240, 0); }); });
  RegisterBenchmark("frame/mosaic_rect_4", [](benchmark::State& s) { run(s, [] { mosaic_rect(0, 0, 320, 240, 4, 4); }); });
  RegisterBenchmark("frame/mosaic_rect_16", [](benchmark::State& s) { run(s, [] { mosaic_rect(0, 0, 320, 240, 16, 16); }); });
  RegisterBenchmark("frame/memcpy", [](benchmark::State& s) { run(s, [] { copy_bytes(320 * 240); }); });
  RegisterBenchmark("colour_tables/fast", [](benchmark::State& s) { run(s, colour_tables_fast); })->Unit(benchmark::kMillisecond);
  RegisterBenchmark("colour_tables/plain", [](benchmark::State& s) { run(s, colour_tables_plain); })->Unit(benchmark::kMillisecond);
}

// Prints the goal ratios from the times of this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
        ns_[r.run_name.function_name] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                        benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nGoal ratios in this run:\n");
    for (int angle : {0, 90, 37}) {
      const std::string a = std::to_string(angle);
      ratio("pixman / blit_rotated " + a, "rotate/pixman/" + a, "rotate/engine/" + a, 2, true);
      ratio("sdl2_gfx / blit_rotated " + a, "rotate/sdl2_gfx/" + a, "rotate/engine/" + a, 0, true);
      ratio("plain loop / blit_rotated " + a, "rotate/plain/" + a, "rotate/engine/" + a, 0, true);
      if (angle % 90 == 0) ratio("blit_rotated " + a + " / memcpy", "rotate/engine/" + a, "rotate/memcpy", 10, false);
      ratio("peers / engine play view " + a, "play_view/peers/" + a, "play_view/engine/" + a, 0, true);
    }
    ratio("SDL_BlitSurface / engine, 169 keyed tiles", "tiles/sdl_keyed", "tiles/engine_keyed", 2, true);
    ratio("SDL_BlitSurface / engine, keyed 240 x 240 overlay", "overlay/sdl_keyed", "overlay/engine_keyed", 5, true);
    ratio("plain / fast colour tables", "colour_tables/plain", "colour_tables/fast", 4, true);
  }

 private:
  // at_least: the ratio should reach the goal; otherwise stay within it. Goal 0: for reference.
  void ratio(const std::string& what, const std::string& a, const std::string& b, double goal, bool at_least) {
    if (!ns_.count(a) || !ns_.count(b)) return;
    const double r = ns_[a] / ns_[b];
    const char* verdict = goal == 0 ? "" : (at_least ? r >= goal : r <= goal) ? "  goal met" : "  GOAL MISSED";
    std::printf("  %-52s %7.2f%s%s\n", what.c_str(), r,
                goal == 0 ? "" : (std::string(at_least ? "  (goal >= " : "  (goal <= ") + std::to_string(int(goal)) + ")").c_str(),
                verdict);
  }
  std::map<std::string, double> ns_;
};

// One call of each, in functions of their own, for callgrind's inclusive counts.
__attribute__((noinline)) void once_rotate_0() { engine_rotate(0); }
__attribute__((noinline)) void once_rotate_90() { engine_rotate(90); }
__attribute__((noinline)) void once_rotate_37() { engine_rotate(37); }
__attribute__((noinline)) void once_plain_rotate_37() { plain_rotate(37); }
__attribute__((noinline)) void once_play_view_37() {
  engine_tiles_keyed();
  engine_rotate(37);
  engine_overlay();
}
__attribute__((noinline)) void once_play_view_0() {
  engine_tiles_keyed();
  engine_rotate(0);
  engine_overlay();
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/vx-draw-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  colour_palette_path = std::string(folder) + "/pal.bmp";
  {
    std::vector<uint8_t> bmp(54 + 1024, 0);
    for (int i = 0; i < 256; ++i) bmp[54 + 4 * i] = uint8_t(i * 13), bmp[55 + 4 * i] = uint8_t(i * 101), bmp[56 + 4 * i] = uint8_t(i * 37);
    FILE* f = std::fopen(colour_palette_path.c_str(), "wb");
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  }
  bench_display();
  peers();
  if (argc > 1 && std::string(argv[1]) == "--once") {
    once_rotate_0();
    once_rotate_90();
    once_rotate_37();
    once_plain_rotate_37();
    once_play_view_0();
    once_play_view_37();
  } else {
    register_all();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
  }
  std::remove(colour_palette_path.c_str());
  std::remove(folder);
  return 0;
}
