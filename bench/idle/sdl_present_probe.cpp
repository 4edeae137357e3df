// Plain SDL, no engine: a full-screen window shown the way a naive host shows a 320 x 240
// 8-bit frame, at the game's rate: every pass converts the frame through its palette into a
// streaming texture, scales it by a whole factor and presents, then waits until 20 ms after
// the previous pass began (so passes come in pairs, about 100 a second).
//   sdl_present_probe [seconds]   (default 10; prints the passes it made)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect area{0, 0, 960, 720};
  SDL_GetDisplayBounds(0, &area);
  SDL_Window* window = SDL_CreateWindow("present probe", area.x, area.y, area.w, area.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 240) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<uint8_t> frame(320 * 240);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i / 320);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);

  const uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(seconds) * 1000;
  uint32_t last_start = SDL_GetTicks();
  unsigned passes = 0;
  for (bool quit = false; !quit && static_cast<int32_t>(end - SDL_GetTicks()) > 0; ++passes) {
    const uint32_t start = SDL_GetTicks();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 240; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < 320; ++x) row[x] = colours[frame[y * 320 + x]];
      }
      SDL_UnlockTexture(texture);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int scale = w / 320 < h / 240 ? w / 320 : h / 240;
    const SDL_Rect to{(w - 320 * scale) / 2, (h - 240 * scale) / 2, 320 * scale, 240 * scale};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
    while (SDL_GetTicks() - last_start < 20) SDL_Delay(1);
    last_start = start;
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = true;
  }
  std::printf("%u passes in %d s\n", passes, seconds);
  SDL_Quit();
  return 0;
}
