// Presenting frames, the display-memory log and restoring surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>

#include "tests/support/engine_session.h"
#include "platform/text_encoding.h"

namespace {

std::string cp932(const char* utf8) {
  char out[256];
  platform::utf8_to_cp932(utf8, out, sizeof out);
  return out;
}

std::string line(const char* utf8_format, ...) {
  std::string format = cp932(utf8_format);
  char out[256];
  va_list args;
  va_start(args, utf8_format);
  std::vsnprintf(out, sizeof out, format.c_str(), args);
  va_end(args);
  return out;
}

TEST(DisplayLog, LinesInOrderAsCodePage932) {
  EngineSession session;
  core.report_log = std::fopen("report.txt", "w");
  session.host.open_window("test");
  ASSERT_EQ(init_display(1, 320, 240), 1);
  const double total = platform::device_total_memory() / 1024.0;
  const double after_primary = total - 2 * 76800 / 1024.0;
  const double after_back = after_primary;
  const double after_buffer = after_back - 76800 / 1024.0;
  create_picture_slot(2, 200, 180);
  const double after_slot = after_buffer - 200 * 180 / 1024.0;
  // Every line is on disk as soon as it is written: a crash keeps the log so far.
  EXPECT_EQ(session.read("report.txt").size(),
            (line("総VRAM容量   %9.2lf KB\n", total) + line("VRAM空き容量 %9.2lf KB プライマリサーフェス\n", after_primary) +
             line("VRAM空き容量 %9.2lf KB バックサーフェス\n", after_back) +
             line("VRAM空き容量 %9.2lf KB バッファスプライトサーフェス\n", after_buffer) +
             line("VRAM空き容量   %9.2lf KB スプライト番号 %2d\n", after_slot, 2))
                .size());
  create_picture_slot(2, 200, 180);  // a second load releases the first surface
  release_picture_slot(2);
  release_display();
  std::fclose(core.report_log);
  core.report_log = nullptr;

  const std::string expected = line("総VRAM容量   %9.2lf KB\n", total) +
                               line("VRAM空き容量 %9.2lf KB プライマリサーフェス\n", after_primary) +
                               line("VRAM空き容量 %9.2lf KB バックサーフェス\n", after_back) +
                               line("VRAM空き容量 %9.2lf KB バッファスプライトサーフェス\n", after_buffer) +
                               line("VRAM空き容量   %9.2lf KB スプライト番号 %2d\n", after_slot, 2) +
                               line("VRAM空き容量   %9.2lf KB スプライト番号 %2d\n", after_slot, 2) +
                               line("VRAM容量   %9.2lf KB スプライト解放(ユーザ指示)\n", after_buffer) +
                               line("VRAM空き容量   %9.2lf KB スプライト解放\n", after_primary) +
                               line("全解放後VRAM空き容量   %9.2lf KB\n", total);
  const auto bytes = session.read("report.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  // Independent of the converter: the first character is 総, 0x91 0x8D in code page 932.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0x91);
  EXPECT_EQ(bytes[1], 0x8D);
}

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override { session.open_display(); }
  EngineSession session;
};

TEST_F(PresentTest, CopyModeKeepsOrClearsTheBackBuffer) {
  fill_surface(display.back_buffer, 42);
  present_frame(0, 0);
  ASSERT_EQ(session.host.frames.size(), 1u);
  EXPECT_EQ(session.host.frames.back().pixels[1000], 42);
  EXPECT_EQ(pixel_at(display.back_buffer, 10, 10), 42);
  present_frame(1, 0);
  EXPECT_EQ(session.host.frames.back().pixels[1000], 42);
  EXPECT_EQ(pixel_at(display.back_buffer, 10, 10), 0);
  present_frame(1, 9);
  EXPECT_EQ(pixel_at(display.back_buffer, 319, 239), 9);
}

TEST_F(PresentTest, FlipModeShowsTheBackBuffer) {
  display.flip_mode = 1;
  fill_surface(display.back_buffer, 17);
  present_frame(0, 0);
  EXPECT_EQ(session.host.frames.back().pixels[0], 17);
}

TEST_F(PresentTest, RestoreTouchesOnlySlotsThatExist) {
  create_picture_slot(3, 10, 10);
  platform::device_lose_surfaces();
  EXPECT_EQ(present_frame(0, 0), 0);  // a lost surface shows nothing
  restore_surfaces();
  EXPECT_EQ(display.slots[0], nullptr);
  EXPECT_EQ(platform::surface_is_lost(slot_surface(3)), 0);
  EXPECT_EQ(platform::surface_is_lost(display.primary), 0);
  EXPECT_EQ(present_frame(0, 0), 1);
}

TEST_F(PresentTest, SurfacesComeFromAFixedBudget) {
  const uint32_t before = platform::device_free_memory();
  create_picture_slot(1, 250, 240);
  EXPECT_EQ(before - platform::device_free_memory(), 252u * 240u);  // rows padded to 4 bytes
  create_picture_slot(2, 4000, 4000);                                 // more than the budget
  EXPECT_EQ(display.slot_present[2], 0);
  create_picture_slot(3, -5, 10);
  EXPECT_EQ(display.slot_present[3], 0);
}

}  // namespace
