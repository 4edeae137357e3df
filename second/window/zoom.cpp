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

int chosen(int argc, char** argv, const char* environment_value, std::string& ignored) {
  auto note = [&](const std::string& what) {
    if (ignored.empty()) ignored = what;
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--zoom") == 0) {
      if (i + 1 >= argc) {
        note("--zoom without a number");
      } else if (int z = parse(argv[i + 1])) {
        return z;
      } else {
        note(std::string("--zoom ") + argv[i + 1]);
      }
    } else if (std::strncmp(argv[i], "--zoom=", 7) == 0) {
      if (int z = parse(argv[i] + 7)) return z;
      note(argv[i]);
    }
  }
  if (int z = parse(environment_value)) return z;
  if (environment_value && *environment_value) note(std::string("VX_ZOOM=") + environment_value);
  return 1;
}

}  // namespace

int zoom_from(int argc, char** argv, const char* environment_value, std::string* complaint) {
  std::string ignored;
  const int zoom = chosen(argc, argv, environment_value, ignored);
  if (complaint) {
    complaint->clear();
    if (!ignored.empty())
      *complaint = ignored + ": the zoom is a whole number from 1 to " + std::to_string(ZOOM_MAX) + "; showing at " +
                   std::to_string(zoom);
  }
  return zoom;
}

}  // namespace v2window
