// zolbrook: the engine with the editor's front end, on the SDL host.
#include <memory>

#include "editor/editor.h"
#include "engine/shell/shell.h"
#include "platform/sdl/sdl_host.h"

int main() {
  std::unique_ptr<platform::Host> host = make_sdl_host();
  platform::set_host(host.get());
  install_editor();
  const int result = app_main();
  // app_main answers 0 when there is no display to start on; the shell must not read that as
  // success.
  return result == 0 ? 2 : result;
}
