// A headless engine session for tests: a fresh temporary working folder, the headless host,
// and every engine module's globals reset before and after.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "platform/display_device.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "platform/messages.h"

class EngineSession {
 public:
  EngineSession() {
    char name[] = "/tmp/vx-test-XXXXXX";
    folder_ = mkdtemp(name);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    platform::set_host(&host);
    platform::set_program_folder(folder_.c_str());
    reset_all();
  }
  ~EngineSession() {
    reset_all();
    platform::set_program_folder(nullptr);
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static void reset_all() { reset_engine(); }
  // A display with the back buffer and slot 7, as start-up leaves it (no window procedure).
  void open_display() {
    host.open_window("test");
    init_display(1, 320, 240);
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    FILE* f = std::fopen(path(name).c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::vector<uint8_t> read(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path(name).c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    return bytes;
  }

  platform::HeadlessHost host;

 private:
  std::string folder_;
  std::filesystem::path previous_;
};

// Pixel (x, y) of a surface.
inline int pixel_at(platform::Surface* s, int x, int y) {
  platform::SurfaceAccess a;
  if (!platform::surface_lock(s, &a)) return -1;
  int value = a.pixels[y * a.pitch + x];
  platform::surface_unlock(s);
  return value;
}

inline void fill_surface(platform::Surface* s, int value) { platform::surface_fill(s, nullptr, value); }
