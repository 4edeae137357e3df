// zolbrook: the engine with the editor's front end, on the SDL host.
#include <memory>

#include "editor/editor.h"
#include "engine/shell/shell.h"
#include "platform/command_line.h"
#include "platform/sdl/sdl_host.h"

namespace {

const platform::ProgramAbout ABOUT = {
    "zolbrook", "[--help | --version]",
    "The stage editor of the turning-maze game: edit, save and play ten stages of your own.",
    "\n"
    "Menu: Up, Down and Space; STAGE PLAY plays the ten stages, STAGE EDIT edits them.\n"
    "Editing keys:\n"
    "  F1, F2            previous, next stage\n"
    "  Shift             next tile; Space places it under the cursor\n"
    "  0 to 9            place that tile (main keyboard, not the keypad)\n"
    "  arrows            move the cursor\n"
    "  F3                new empty stage\n"
    "  F4                the piece starts under the cursor\n"
    "  F5                turn every blade block\n"
    "  C, X, Z           quarter, half, other quarter turns allowed (10 is unlimited)\n"
    "  F6                save all ten stages and back to the menu\n"
    "  F7                back to the menu without saving\n"
    "  F9, Escape        screenshot, quit without saving\n"
    "In STAGE PLAY the game's keys apply. VX_WINDOWED=1 starts it in a window. Nothing else on\n"
    "the command line is read. The manual page zolbrook(6) has the files.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = platform::answer_help_or_version(argc, argv, ABOUT); answered >= 0) return answered;
  platform::name_window_class(ABOUT.name);
  std::unique_ptr<platform::Host> host = make_sdl_host();
  platform::set_host(host.get());
  install_editor();
  const int result = app_main();
  // app_main answers 0 when there is no display to start on; the shell must not read that as
  // success.
  return result == 0 ? 2 : result;
}
