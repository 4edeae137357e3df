// Rectangles of captured frames as rows of hex pixels, compared with fixtures/NAME.txt
// (VX_UPDATE_FIXTURES=1 rewrites the file instead, after a change that was looked at).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "slot_picture.h"

class Fixture {
 public:
  explicit Fixture(std::string name) : name_(std::move(name)) {}
  void add(const std::string& title, const platform::CapturedFrame& f, int x, int y, int w, int h) {
    text_ << "# " << title << "\n";
    char hex[3];
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) {
        std::snprintf(hex, sizeof hex, "%02x", frame_at(f, column, row));
        text_ << hex;
      }
      text_ << "\n";
    }
  }
  ::testing::AssertionResult matches() const {
    const std::string file = std::string(VX_EDITOR_FIXTURES) + "/" + name_ + ".txt";
    const char* update = std::getenv("VX_UPDATE_FIXTURES");
    if (update && std::string(update) == "1") {
      std::ofstream(file, std::ios::binary) << text_.str();
      return ::testing::AssertionSuccess();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no fixture " << file << " (VX_UPDATE_FIXTURES=1 writes it)";
    std::stringstream stored;
    stored << in.rdbuf();
    std::istringstream want(stored.str()), got(text_.str());
    std::string a, b, title;
    for (int line = 1;; ++line) {
      const bool more_a = static_cast<bool>(std::getline(want, a)), more_b = static_cast<bool>(std::getline(got, b));
      if (!more_a && !more_b) return ::testing::AssertionSuccess();
      if (more_b && b.rfind("# ", 0) == 0) title = b;
      if (more_a != more_b || a != b)
        return ::testing::AssertionFailure()
               << file << " line " << line << " in '" << title << "'\n  want " << a << "\n  got  " << b;
    }
  }

 private:
  std::string name_;
  std::ostringstream text_;
};
