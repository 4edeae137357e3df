// vextor3: the engine with the game's front end, on the SDL host.
#include <memory>

#include "engine/shell/shell.h"
#include "game/game.h"
#include "platform/command_line.h"
#include "platform/sdl/sdl_host.h"

namespace {

const platform::ProgramAbout ABOUT = {
    "vextor3", "[--help | --version]",
    "The turning-maze game: turn the whole stage to make your piece fall. 50 stages.",
    "\n"
    "Keys:\n"
    "  Up, Down, Space   choose and pick a menu line\n"
    "  Left, Right       step the piece sideways\n"
    "  C, Z              quarter turn of the stage one way, the other way\n"
    "  X                 half turn\n"
    "  Q                 give up the attempt (the stage starts again)\n"
    "  F9                screenshot\n"
    "  Alt+Enter         full screen or a window\n"
    "  Escape            quit\n"
    "Hold F10 while the game starts to present by page flipping; VX_WINDOWED=1 starts it in a\n"
    "window. Nothing else on the command line is read. The manual page vextor3(6) has the files.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = platform::answer_help_or_version(argc, argv, ABOUT); answered >= 0) return answered;
  platform::name_window_class(ABOUT.name);
  std::unique_ptr<platform::Host> host = make_sdl_host();
  platform::set_host(host.get());
  install_game();
  const int result = app_main();
  // app_main answers 0 when there is no display to start on; the shell must not read that as
  // success.
  return result == 0 ? 2 : result;
}
