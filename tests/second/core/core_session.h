// A Vextor2 core on the headless machine, with its stage files in a fresh temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "second/core/game.h"
#include "second/core/headless_machine.h"

namespace v2 {

constexpr int64_t MS = 1'000'000;  // nanoseconds

// Eight rows of ten digits, then the start cell, as the stage files hold them.
inline std::string stage_text(const std::vector<std::string>& rows, int start_x, int start_y) {
  std::string text;
  for (const std::string& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ',';
      text += row[i];
    }
    text += '\n';
  }
  return text + std::to_string(start_x) + "," + std::to_string(start_y) + "\n";
}

class CoreSession : public ::testing::Test {
 protected:
  CoreSession() : folder_(make_folder()), m(folder_.string()) {
    reset_game();
    set_machine(&m);
  }
  ~CoreSession() override {
    set_machine(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void write_file(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  void write_stage(int n, const std::vector<std::string>& rows, int start_x, int start_y) {
    write_file("stage" + std::to_string(n) + ".dat", stage_text(rows, start_x, start_y));
  }
  // Loads stage n through the selection and spends the first action, which does nothing.
  void start(int n) {
    ASSERT_EQ(StageSelect(n), 1) << (m.reports.empty() ? "" : m.reports.back());
    ASSERT_EQ(m.tick_with({VK_Q}), 1);
  }
  std::string label(int n) const { return m.labels[n].text; }
  int deaths() const {
    int n = 0;
    for (const SoundRecord& s : m.sounds) n += s.file_name == "toge.wav";
    return n;
  }

 private:
  static std::filesystem::path make_folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto path = std::filesystem::temp_directory_path() /
                ("v2core-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }
  std::filesystem::path folder_;

 protected:
  HeadlessMachine m;
};

}  // namespace v2
