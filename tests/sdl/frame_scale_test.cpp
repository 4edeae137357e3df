// The frame scaler at every processor level against the plain definition: output pixel (X, Y)
// of the rows asked for is the colour of frame pixel (X / factor, Y / factor), and nothing
// outside those rows' squares is written.
#include "platform/sdl/frame_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "random_cases.h"

namespace {

constexpr uint32_t UNTOUCHED = 0xDEADBEEFu;

struct ScaleCase {
  int width, height, frame_padding, first_row, end_row, factor, out_padding;
};

std::string describe(const ScaleCase& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + " (+" + std::to_string(c.frame_padding) +
         ") rows " + std::to_string(c.first_row) + ".." + std::to_string(c.end_row) + " at " +
         std::to_string(c.factor) + "x (+" + std::to_string(c.out_padding) + ")";
}

class ScaleCaseMaker : public RandomCases {
 public:
  using RandomCases::RandomCases;
  ScaleCase next() {
    ScaleCase c{};
    c.width = chance(30) ? one_of({1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 320}) : between(1, 340);
    c.height = between(1, 12);
    c.frame_padding = chance(50) ? 0 : between(1, 40);
    c.first_row = between(0, c.height - 1);
    c.end_row = between(c.first_row + 1, c.height);
    c.factor = chance(80) ? between(1, 6) : one_of({7, 8, 9, 13, 16, 31, 64, 65});
    c.out_padding = chance(50) ? 0 : 4 * between(1, 9);
    return c;
  }
};

TEST(FrameScale, EveryLevelDrawsThePlainDefinitionOnRandomFrames) {
  ScaleCaseMaker maker(0x5ca1e001);
  for (int n = 0; n < 600; ++n) {
    const ScaleCase c = maker.next();
    maker.running(maker.where(n) + ": " + describe(c));
    const int frame_pitch = c.width + c.frame_padding;
    std::vector<uint8_t> frame(static_cast<size_t>(frame_pitch) * c.height);
    for (uint8_t& p : frame) p = static_cast<uint8_t>(maker.between(0, 255));
    uint32_t colours[256];
    for (uint32_t& colour : colours) colour = static_cast<uint32_t>(maker.between(INT32_MIN, INT32_MAX));
    // A margin of one square's height above and below the frame's squares must stay untouched.
    const int out_width = c.width * c.factor, out_rows = (c.height + 2) * c.factor;
    const ptrdiff_t out_pitch = ptrdiff_t{out_width} * 4 + c.out_padding;
    std::vector<uint32_t> want(static_cast<size_t>(out_pitch / 4) * out_rows, UNTOUCHED);
    for (int y = c.first_row * c.factor; y < c.end_row * c.factor; ++y)
      for (int x = 0; x < out_width; ++x)
        want[static_cast<size_t>(y + c.factor) * (out_pitch / 4) + x] =
            colours[frame[static_cast<size_t>(y / c.factor) * frame_pitch + x / c.factor]];
    for (int level = frame_scale::LEVEL_PLAIN; level <= frame_scale::best_level(); ++level) {
      std::vector<uint32_t> got(want.size(), UNTOUCHED);
      uint8_t* square_zero = reinterpret_cast<uint8_t*>(got.data()) + c.factor * out_pitch;
      frame_scale::scale_rows(frame.data(), frame_pitch, c.width, c.first_row, c.end_row, colours, c.factor,
                              square_zero, out_pitch, level);
      size_t wrong = 0;
      for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
      ASSERT_EQ(wrong, 0u) << maker.where(n) << ": " << describe(c) << ", level " << level;
    }
  }
}

// A window smaller than the frame: at half size the pixel under each output pixel's centre.
TEST(FrameScale, AScreenSmallerThanTheFrameSamplesItsNearestPixels) {
  const int w = 8, h = 4;
  uint8_t frame[w * h];
  for (int i = 0; i < w * h; ++i) frame[i] = static_cast<uint8_t>(i);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 1000u + i;
  uint32_t out[4 * 2];
  frame_scale::fit_frame(frame, w, w, h, colours, reinterpret_cast<uint8_t*>(out), 4 * 4, 4, 2);
  const uint32_t want[4 * 2] = {1009, 1011, 1013, 1015, 1025, 1027, 1029, 1031};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

}  // namespace
