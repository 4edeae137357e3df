// What the fuzz targets share: a private working folder, the headless host with the engine
// reset, input written out as a file for the readers that take a name, and a check that
// stops the run with a message the way a sanitizer report does.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/shell/shell.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"

// A property of the reader that did not hold: libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzz {

// One per process: a fresh folder as the working and the program folder, the headless host
// with its window open.
struct Session {
  Session() {
    char name[] = "/tmp/vx-fuzz-XXXXXX";
    folder = mkdtemp(name) ? name : "/tmp";
    std::filesystem::current_path(folder);
    std::filesystem::create_directories("data");
    platform::set_host(&host);
    platform::set_program_folder(folder.c_str());
    reset_engine();
    host.open_window("fuzz");
  }
  ~Session() {
    reset_engine();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  platform::HeadlessHost host;
  std::string folder;
};

inline Session& session() {
  static Session s;
  return s;
}

// Writes `size` bytes as `name` in the working folder (slashes). Returns the name.
inline const char* write_input(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return name;
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
