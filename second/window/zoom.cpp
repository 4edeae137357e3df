#include "second/window/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace v2::window {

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

std::string whole_scale_factors(const std::string& factors) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(factors.find(';', start), factors.size());
    const std::string entry = factors.substr(start, end - start);
    const size_t equals = entry.find('=');
    const size_t value_at = equals == std::string::npos ? 0 : equals + 1;
    const char* value = entry.c_str() + value_at;
    char* value_end = nullptr;
    const double factor = std::strtod(value, &value_end);
    if (value_end != value && *value_end == 0 && std::isfinite(factor)) {
      const double whole = std::clamp(std::floor(factor + 0.5), 1.0, 64.0);
      out += entry.substr(0, value_at) + std::to_string(int(whole));
    } else {
      out += entry;
    }
    if (end == factors.size()) break;
    out += ';';
    start = end + 1;
  }
  return out;
}

void round_desktop_scale() {
  for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
    if (const char* value = std::getenv(name)) setenv(name, whole_scale_factors(value).c_str(), 1);
  // Given in the environment, this would win over the program's own choice.
  setenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "Round", 1);
}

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

}  // namespace v2::window
