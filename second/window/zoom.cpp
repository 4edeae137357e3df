#include "second/window/zoom.h"

#include <cstdlib>
#include <cstring>

namespace v2window {

namespace {

constexpr int ZOOM_MAX = 8;

int parse(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long z = std::strtol(text, &end, 10);
  return *end == 0 && z >= 1 && z <= ZOOM_MAX ? int(z) : 0;
}

}  // namespace

int zoom_from(int argc, char** argv, const char* environment_value) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
      if (int z = parse(argv[i + 1])) return z;
    } else if (std::strncmp(argv[i], "--zoom=", 7) == 0) {
      if (int z = parse(argv[i] + 7)) return z;
    }
  }
  if (int z = parse(environment_value)) return z;
  return 1;
}

}  // namespace v2window
