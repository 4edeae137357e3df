// The Vextor2 core played on the headless machine.
#include <gtest/gtest.h>

#include "second/core/game.h"
#include "second/core/headless_machine.h"

namespace v2 {
namespace {

class Core : public ::testing::Test {
 protected:
  Core() : machine_("") {
    reset_game();
    set_machine(&machine_);
  }
  ~Core() override { set_machine(nullptr); }
  HeadlessMachine machine_;
};

TEST_F(Core, CellsOutsideTheGridReadAsWalls) {
  game.Map[0][0] = TILE_EMPTY;
  EXPECT_EQ(MapAt(0, 0), TILE_EMPTY);
  for (auto [column, row] : {std::pair{-1, 4}, {11, 4}, {5, -1}, {5, 9}, {-32768, 32767}}) {
    EXPECT_EQ(MapAt(column, row), TILE_WALL) << column << "," << row;
  }
}

TEST_F(Core, WipeDrawsTwoLinesPerStepAndFillsTheView) {
  const int64_t start = machine_.now_ns();
  Wipe(COLOUR_WHITE);
  EXPECT_EQ(machine_.lines_drawn, 2 * 97);
  EXPECT_EQ(machine_.now_ns() - start, 97 * 10'000'000LL);
  for (uint32_t pixel : machine_.view_screen.pixels) ASSERT_EQ(pixel, COLOUR_WHITE);
  machine_.view_clear();
  EXPECT_EQ(machine_.view_screen.at(50, 50), COLOUR_BLACK);
}

}  // namespace
}  // namespace v2
