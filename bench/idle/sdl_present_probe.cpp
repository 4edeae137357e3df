// Plain SDL, no engine: the least a program does to show a 320 x 240 frame full screen. It
// opens the window, draws the frame scaled by the largest whole factor into the window's
// surface, shows it, prints the wall-clock time of that first frame and stays for a while.
//   sdl_present_probe [seconds]   (default 2; prints "first frame NANOSECONDS")
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 2;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect area{0, 0, 960, 720};
  SDL_GetDisplayBounds(0, &area);
  SDL_Window* window = SDL_CreateWindow("present probe", area.x, area.y, area.w, area.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 32, screen ? screen->format->format : 0);
  if (!screen || !frame || !wide) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  SDL_SetPaletteColors(frame->format->palette, colours, 0, 256);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) static_cast<uint8_t*>(frame->pixels)[y * frame->pitch + x] = static_cast<uint8_t>(y);
  const int scale = SDL_min(screen->w / 320, screen->h / 240);
  SDL_Rect to{(screen->w - 320 * scale) / 2, (screen->h - 240 * scale) / 2, 320 * scale, 240 * scale};
  SDL_BlitSurface(frame, nullptr, wide, nullptr);
  SDL_BlitScaled(wide, nullptr, screen, &to);
  SDL_UpdateWindowSurface(window);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::printf("first frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
  for (uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(seconds) * 1000;
       static_cast<int32_t>(end - SDL_GetTicks()) > 0;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_Delay(10);
  }
  SDL_Quit();
  return 0;
}
