// One 320 x 240 8-bit frame into 32-bit pixels at a whole factor, as the SDL host's software
// present does it, beside a plain loop over the output and SDL's own ways: a palette blit to
// 32 bits followed by SDL_SoftStretch or by SDL_BlitScaled (which cannot scale from 8 bits).
//   present_bench [--benchmark_filter=4x]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/frame_scale.h"

namespace {

constexpr int W = 320, H = 240;

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H);
  uint32_t colours[256];
  SDL_Color sdl_colours[256];
  Frame() {
    // A play screen's mix: runs of one colour and busy stretches.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) pixels[y * W + x] = static_cast<uint8_t>((x / 20 + y / 20) % 3 ? x * 7 + y * 3 : 40);
    for (int i = 0; i < 256; ++i) {
      sdl_colours[i] = SDL_Color{uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 13), 255};
      colours[i] = 0xFF000000u | uint32_t(sdl_colours[i].r) << 16 | uint32_t(sdl_colours[i].g) << 8 | sdl_colours[i].b;
    }
  }
};

const Frame& frame() {
  static const Frame f;
  return f;
}

void ours(benchmark::State& state, int level) {
  const int factor = static_cast<int>(state.range(0));
  const int level_run = level < 0 ? frame_scale::best_level() : level;
  if (level_run > frame_scale::best_level()) {
    state.SkipWithError("this processor lacks the level");
    return;
  }
  std::vector<uint32_t> out(static_cast<size_t>(W) * H * factor * factor);
  for (auto _ : state) {
    frame_scale::scale_rows(frame().pixels.data(), W, W, 0, H, frame().colours, factor,
                            reinterpret_cast<uint8_t*>(out.data()), ptrdiff_t{W} * factor * 4, level_run);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// Every output pixel looked up on its own.
void plain_loop(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int ow = W * factor, oh = H * factor;
  std::vector<uint32_t> out(static_cast<size_t>(ow) * oh);
  const uint8_t* pixels = frame().pixels.data();
  const uint32_t* colours = frame().colours;
  for (auto _ : state) {
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x)
        out[static_cast<size_t>(y) * ow + x] = colours[pixels[(y / factor) * W + x / factor]];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

struct SdlSurfaces {
  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, W, H, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* one_x = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* scaled;
  explicit SdlSurfaces(int factor)
      : scaled(SDL_CreateRGBSurfaceWithFormat(0, W * factor, H * factor, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetPaletteColors(indexed->format->palette, frame().sdl_colours, 0, 256);
    for (int y = 0; y < H; ++y)
      SDL_memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch, &frame().pixels[y * W], W);
  }
  ~SdlSurfaces() {
    SDL_FreeSurface(indexed);
    SDL_FreeSurface(one_x);
    SDL_FreeSurface(scaled);
  }
};

void sdl_blit_then_soft_stretch(benchmark::State& state) {
  SdlSurfaces s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SDL_BlitSurface(s.indexed, nullptr, s.one_x, nullptr);
    SDL_SoftStretch(s.one_x, nullptr, s.scaled, nullptr);
    benchmark::DoNotOptimize(s.scaled->pixels);
    benchmark::ClobberMemory();
  }
}

void sdl_blit_then_blit_scaled(benchmark::State& state) {
  SdlSurfaces s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SDL_BlitSurface(s.indexed, nullptr, s.one_x, nullptr);
    if (SDL_BlitScaled(s.one_x, nullptr, s.scaled, nullptr) != 0) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    benchmark::DoNotOptimize(s.scaled->pixels);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(ours, best, -1)->Name("scale/ours")->Arg(1)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK_CAPTURE(ours, sse2, int{frame_scale::LEVEL_SSE2})->Name("scale/ours_sse2")->Arg(4);
BENCHMARK_CAPTURE(ours, plain, int{frame_scale::LEVEL_PLAIN})->Name("scale/ours_plain")->Arg(4);
BENCHMARK(plain_loop)->Name("scale/plain_loop")->Arg(4);
BENCHMARK(sdl_blit_then_soft_stretch)->Name("scale/sdl_blit_soft_stretch")->Arg(4);
BENCHMARK(sdl_blit_then_blit_scaled)->Name("scale/sdl_blit_blit_scaled")->Arg(4);

BENCHMARK_MAIN();
