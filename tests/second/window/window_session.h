// A Vextor2 window on small stage files of its own in a fresh temporary folder, with helpers
// that wait for the game while the event loop runs.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "second/core/game.h"
#include "second/window/main_window.h"

namespace v2::window {

// Eight rows of ten digits, then the start cell, as the stage files hold them.
inline std::string stage_text(const std::vector<std::string>& rows, int start_x, int start_y) {
  std::string text;
  for (const std::string& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + std::string(1, row[i]);
    text += '\n';
  }
  return text + std::to_string(start_x) + "," + std::to_string(start_y) + "\n";
}

// Stage 1: a green star two steps right of the start and one on the ceiling above it.
const std::vector<std::string> STAGE_TWO_STARS = {
    "1111111111", "1000600001", "1000000001", "1000000001",
    "1000000001", "1000000001", "1000600001", "1111111111"};
// Any other stage: one star next to the start.
const std::vector<std::string> STAGE_ONE_STAR = {
    "1111111111", "1000000001", "1000000001", "1000000001",
    "1000000001", "1000000001", "1006000001", "1111111111"};

class WindowSession : public ::testing::Test {
 protected:
  WindowSession() : folder_(make_folder()) {}
  ~WindowSession() override {
    window.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void write_stage(int number, const std::vector<std::string>& rows, int x, int y) {
    std::ofstream(folder_ / ("stage" + std::to_string(number) + ".dat")) << stage_text(rows, x, y);
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // The window over the folder, shown and active so that it takes the keys.
  MainWindow& open(int zoom = 1) {
    window = std::make_unique<MainWindow>(QString::fromStdString(folder_.string()), zoom);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    return *window;
  }

  // Runs the event loop (ticks and all) until `done` or `seconds` have passed. The deadline only
  // bounds a failing test: a machine busy with the whole suite may take many times the usual.
  static bool wait_for(const std::function<bool()>& done, double seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QTest::qWait(5);
    }
    return true;
  }

  std::string text(int label) const { return window->label(label)->text().toStdString(); }
  void key_down(Qt::Key key) { QTest::keyPress(window.get(), key); }
  void key_up(Qt::Key key) { QTest::keyRelease(window.get(), key); }

  std::unique_ptr<MainWindow> window;

 private:
  static std::filesystem::path make_folder() {
    char name[] = "/tmp/v2::window-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  }
  std::filesystem::path folder_;
};

}  // namespace v2::window
