#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

const char* program_version() { return VX_VERSION; }

int answer_help_or_version(int argc, char** argv, const ProgramAbout& about) {
  for (int i = 1; i < argc; ++i) {
    const bool help = std::strcmp(argv[i], "--help") == 0;
    if (!help && std::strcmp(argv[i], "--version") != 0) continue;
    if (help) std::printf("Usage: %s %s\n%s\n%s", about.name, about.usage, about.summary, about.details);
    else std::printf("%s %s\n", about.name, program_version());
    // A closed or full standard output is the only way this can fail; say so in the status.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return -1;
}

void name_window_class(const char* name) {
  // SDL reads these when its video starts; Qt's windows take the desktop file name instead.
  setenv("SDL_VIDEO_X11_WMCLASS", name, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", name, 0);
}

}  // namespace platform
