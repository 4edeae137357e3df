// What the view shows, against stored pictures: each case is the 192 x 192 view sampled
// every second column and every second row (even and odd rows in turn, so that both halves
// of a wipe show), one letter per colour of the headless pictures.
// VX_UPDATE_FIXTURES=1 rewrites the stored file after a change you have looked at.
#include <cstdlib>
#include <map>
#include <sstream>

#include "tests/second/core/core_session.h"

namespace v2 {
namespace {

char letter(uint32_t colour) {
  static const std::map<uint32_t, char> legend = {
      {0x000060, '.'}, {0xA00000, '#'}, {0xC0C0C0, '^'}, {0x808080, 'v'}, {0xE0E0E0, 'x'},
      {0xFFFF00, 'Y'}, {0x00FF00, 'G'}, {0xFF8000, 'a'}, {0xFF8020, 'b'}, {0xFF8040, 'c'},
      {0xFF8060, 'd'}, {0x0000FF, 'e'}, {COLOUR_WHITE, 'W'}, {COLOUR_BLACK, ' '},
  };
  const auto found = legend.find(colour);
  return found == legend.end() ? '?' : found->second;
}

std::string sampled(const std::string& title, const Image& view) {
  std::string text = "# " + title + "\n";
  for (int i = 0; i < view.height / 2; ++i) {
    const int y = 2 * i + i % 2;
    for (int x = 0; x < view.width; x += 2) text += letter(view.at(x, y));
    text += '\n';
  }
  return text;
}

::testing::AssertionResult matches_stored(const std::string& got) {
  const std::string file = std::string(V2_CORE_FIXTURES) + "/view.txt";
  const char* update = std::getenv("VX_UPDATE_FIXTURES");
  if (update && std::string(update) == "1") {
    std::ofstream(file, std::ios::binary) << got;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no fixture " << file;
  std::stringstream stored;
  stored << in.rdbuf();
  std::istringstream want_lines(stored.str()), got_lines(got);
  std::string want_line, got_line, title;
  for (int line = 1;; ++line) {
    const bool more_want = bool(std::getline(want_lines, want_line));
    const bool more_got = bool(std::getline(got_lines, got_line));
    if (!more_want && !more_got) return ::testing::AssertionSuccess();
    if (more_got && got_line.rfind("# ", 0) == 0) title = got_line;
    if (more_want != more_got || want_line != got_line) {
      return ::testing::AssertionFailure() << file << " line " << line << " in '" << title
                                           << "'\n  want " << want_line << "\n  got  " << got_line;
    }
  }
}

using ViewTest = CoreSession;

TEST_F(ViewTest, FramesOfPlayMatchTheStoredPictures) {
  write_stage(1,
              {
                  "1111111111",
                  "1000000061",  // out of sight: the stage stays open after the yellow star
                  "1000000001",
                  "1000000001",
                  "1020000001",
                  "1000503001",
                  "1111141111",
                  "1111111111",
              },
              3, 6);
  m.keep_screens = 1;
  start(1);
  std::string got = sampled("start: the character centred at (3, 6)", m.view_screen);
  m.screens_at_pauses.clear();
  m.tick_with({VK_RIGHT});
  got += sampled("a step right, frame 4 of 8", m.screens_at_pauses.at(3));
  got += sampled("a step right, at rest", m.view_screen);
  m.screens_at_pauses.clear();
  m.tick_with({VK_RIGHT});  // onto the yellow star: 8 frames, then the circles
  got += sampled("the yellow star's fifth circle", m.screens_at_pauses.at(8 + 4));
  got += sampled("after the swap", m.view_screen);
  m.screens_at_pauses.clear();
  m.tick_with({VK_UP});  // in place, then up to the ceiling
  got += sampled("turned, frame 8 in place", m.screens_at_pauses.at(7));
  got += sampled("fallen up two cells, frame 4 of the second", m.screens_at_pauses.at(8 + 8 + 3));
  m.screens_at_pauses.clear();
  m.tick_with({VK_Q});
  got += sampled("giving up: the white wipe half way", m.screens_at_pauses.at(48));
  EXPECT_TRUE(matches_stored(got));
}

}  // namespace
}  // namespace v2
