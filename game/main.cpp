// vextor3: the engine with the game's front end, on the SDL host (headless where it is absent).
#include <memory>

#include "engine/shell/shell.h"
#include "game/game.h"
#if VX_HAVE_SDL_HOST
#include "platform/sdl/sdl_host.h"
#else
#include "platform/headless/headless_host.h"
#endif

int main() {
#if VX_HAVE_SDL_HOST
  std::unique_ptr<platform::Host> host = make_sdl_host();
#else
  std::unique_ptr<platform::Host> host = std::make_unique<platform::HeadlessHost>();
#endif
  platform::set_host(host.get());
  install_game();
  return app_main();
}
