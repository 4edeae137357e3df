// F9 screenshots: the file's bytes, the numbering, the key latch and the folder.
#include <filesystem>
#include <fstream>

#include "draw_session.h"
#include "platform/keys.h"

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | b[at + k];
  return v;
}

TEST(Screenshot, FileLayoutFromAWidePitch) {
  DrawSession s(13);
  for (int i = 0; i < 256; ++i) colour.palette_entries[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 77};
  ASSERT_EQ(write_screenshot("scr0000.bmp"), 1);
  const auto b = read_file(s.path("scr0000.bmp"));
  ASSERT_EQ(b.size(), 77878u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  struct Field {
    size_t at;
    int bytes;
    uint32_t value;
  };
  for (Field f : {Field{2, 4, 77878}, Field{6, 4, 0}, Field{10, 4, 1078}, Field{14, 4, 40}, Field{18, 4, 320},
                  Field{22, 4, 240}, Field{26, 2, 1}, Field{28, 2, 8}, Field{30, 4, 0}, Field{34, 4, 76800},
                  Field{38, 4, 0}, Field{42, 4, 0}, Field{46, 4, 256}, Field{50, 4, 1}})
    EXPECT_EQ(le(b, f.at, f.bytes), f.value) << "offset " << f.at;
  for (int i = 0; i < 256; ++i) {
    const auto& e = colour.palette_entries[i];
    ASSERT_EQ(le(b, 54 + 4 * i, 4), uint32_t(e.blue | e.green << 8 | e.red << 16)) << i;
  }
  // Bottom row first, 320 bytes a row whatever the surface's pitch.
  int wrong = 0;
  for (int i = 0; i < 240; ++i)
    for (int x = 0; x < 320; ++x) wrong += b[1078 + i * 320 + x] != back_pattern(x, 239 - i);
  EXPECT_EQ(wrong, 0);
}

TEST(Screenshot, NotWrittenWhenTheTargetCannotBeLocked) {
  DrawSession s;
  ASSERT_EQ(begin_draw(), 1);
  EXPECT_EQ(write_screenshot("scr0000.bmp"), 0);
  end_draw();
  set_draw_target(6);  // empty
  EXPECT_EQ(write_screenshot("scr0000.bmp"), 0);
  EXPECT_FALSE(std::filesystem::exists(s.path("scr0000.bmp")));
  reset_draw_target();
  EXPECT_EQ(write_screenshot("no/such/folder/scr0000.bmp"), 0);
}

// F9 held over several frames writes one file; each new press writes the next free number,
// looked for in the program's folder even when the working folder is another.
TEST(Screenshot, OnePerPressNumberedInTheProgramFolder) {
  DrawSession s;
  const std::string program = s.path("program");
  std::filesystem::create_directories(program);
  platform::set_program_folder(program.c_str());
  std::ofstream(s.path("scr0000.bmp")) << "in the working folder";
  std::ofstream(program + "/scr0000.bmp") << "taken";
  std::ofstream(program + "/scr0001.bmp") << "taken";
  auto frame = [&](bool f9) {
    s.host.set_key(platform::VK_F9, f9);
    present_frame(0, 0);
  };
  frame(true);
  frame(true);
  frame(true);
  EXPECT_EQ(read_file(program + "/scr0002.bmp").size(), 77878u);
  EXPECT_FALSE(std::filesystem::exists(program + "/scr0003.bmp"));
  frame(false);
  frame(true);
  EXPECT_EQ(read_file(program + "/scr0003.bmp").size(), 77878u);
  EXPECT_EQ(read_file(s.path("scr0000.bmp")).size(), 21u);
  EXPECT_EQ(read_file(program + "/scr0000.bmp").size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(s.path("scr0001.bmp")));
}

}  // namespace
