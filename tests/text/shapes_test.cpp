// Shapes and scaled copies: small pictures against fixture frames, and the rules behind them
// (edges, fill rule, pen widths, colour matching, clearing, copies onto their own slot, hostile
// arguments). VX_UPDATE_FIXTURES=1 rewrites fixtures/shapes.txt from the current drawing.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "text_session.h"

namespace {

constexpr int CROP_WIDTH = 24, CROP_HEIGHT = 12;
const char* const FIXTURE_FILE = VX_TEXT_FIXTURES "/shapes.txt";

char symbol(int index) {
  switch (index) {
    case 0: return '.';
    case 255: return 'W';
    case 100: return 'o';
    case RED: return 'r';
    case GREEN: return 'g';
    case BLUE: return 'b';
    default: return '?';
  }
}

// The top-left 24 x 12 pixels of the back buffer, one string per row.
std::vector<std::string> crop() {
  std::vector<std::string> rows;
  for (int y = 0; y < CROP_HEIGHT; ++y) {
    std::string row;
    for (int x = 0; x < CROP_WIDTH; ++x) row += symbol(DrawSession::at(display.back_buffer, x, y));
    rows.push_back(row);
  }
  return rows;
}

// Fixture file: "# name" then the rows of its crop.
std::map<std::string, std::vector<std::string>> read_fixtures() {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(FIXTURE_FILE);
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) name = line.substr(2);
    else if (!line.empty() && !name.empty()) out[name].push_back(line);
  }
  return out;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const auto& r : rows) s += r + "\n";
  return s;
}

class ShapesTest : public DrawSession {
 protected:
  void SetUp() override {
    DrawSession::SetUp();
    fill(display.back_buffer, 0);
    create_picture_slot(3, 4, 3);
    // Source picture: W r / g b pattern with index 0 (the key) in the middle of the top row.
    const uint8_t source[3][4] = {{255, 0, RED, RED}, {GREEN, GREEN, BLUE, BLUE}, {255, RED, GREEN, BLUE}};
    platform::SurfaceAccess a;
    platform::surface_lock(slot_surface(3), &a);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) a.pixels[y * a.pitch + x] = source[y][x];
    platform::surface_unlock(slot_surface(3));
  }
};

TEST_F(ShapesTest, PicturesMatchTheFixtures) {
  const ShapePoint triangle[] = {{2, 10}, {12, 1}, {22, 10}};
  const ShapePoint star[] = {{12, 0}, {17, 11}, {4, 4}, {20, 4}, {7, 11}};
  const ShapePoint curve[] = {{1, 10}, {5, -4}, {16, 18}, {22, 2}};
  struct Case {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"rectangle 2,2-12,8: green fill, white one-pixel border", [] { gdi_rectangle(2, 2, 12, 8, RGB_GREEN, RGB_WHITE, 1); }},
      {"rectangle given as 12,8-2,2: the same", [] { gdi_rectangle(12, 8, 2, 2, RGB_GREEN, RGB_WHITE, 1); }},
      {"rectangle 4,3-20,10 with a three-pixel pen", [] { gdi_rectangle(4, 3, 20, 10, RGB_GREEN, RGB_WHITE, 3); }},
      {"rectangle over the corner: clipped", [] { gdi_rectangle(-5, -5, 4, 4, RGB_BLUE, RGB_WHITE, 1); }},
      {"line 1,1-20,6 without its last pixel", [] { gdi_line(1, 1, 20, 6, RGB_WHITE, 1); }},
      {"line 20,10-1,1 backwards", [] { gdi_line(20, 10, 1, 1, RGB_WHITE, 1); }},
      {"line 3,5-18,5 with a four-pixel pen", [] { gdi_line(3, 5, 18, 5, RGB_WHITE, 4); }},
      {"line 3,2-15,9 with a three-pixel pen", [] { gdi_line(3, 2, 15, 9, RGB_WHITE, 3); }},
      {"polygon: blue triangle, white border", [&] { gdi_polygon(triangle, 3, RGB_BLUE, RGB_WHITE, 1); }},
      {"polygon: star with an unfilled centre", [&] { gdi_polygon(star, 5, RGB_RED, RGB_RED, 1); }},
      {"bezier with a one-pixel pen", [&] { gdi_bezier(curve, 4, RGB_WHITE, 1); }},
      {"bezier with a three-pixel pen", [&] { gdi_bezier(curve, 4, RGB_WHITE, 3); }},
      {"pixels", [] { gdi_pixel(0, 0, RGB_WHITE), gdi_pixel(23, 11, RGB_RED), gdi_pixel(-1, 3, RGB_WHITE); }},
      {"stretch of slot 3 to twice its size at 2,2", [] { gdi_stretch(2, 2, 3, 0, 0, 4, 3, 8, 6); }},
      {"stretch mirrored across", [] { gdi_stretch(12, 2, 3, 0, 0, 4, 3, -8, 6); }},
      {"stretch to half size", [] { gdi_stretch(2, 2, 3, 0, 0, 4, 3, 2, 2); }},
      {"keyed stretch onto grey: the key keeps the target",
       [] {
         gdi_rectangle(0, 0, 24, 12, 0x646464, 0x646464, 1);
         gdi_stretch_keyed(2, 2, 3, 0, 0, 4, 3, 12, 6);
       }},
  };
  const bool update = std::getenv("VX_UPDATE_FIXTURES") && std::string(std::getenv("VX_UPDATE_FIXTURES")) == "1";
  const auto fixtures = read_fixtures();
  std::ostringstream rewritten;
  for (const auto& c : cases) {
    fill(display.back_buffer, 0);
    c.draw();
    const auto got = crop();
    rewritten << "# " << c.name << "\n" << joined(got) << "\n";
    if (update) continue;
    const auto it = fixtures.find(c.name);
    if (it == fixtures.end()) {
      ADD_FAILURE() << "no fixture for \"" << c.name << "\"; drawn:\n" << joined(got);
      continue;
    }
    EXPECT_EQ(joined(it->second), joined(got)) << c.name;
  }
  if (update) std::ofstream(FIXTURE_FILE) << rewritten.str();
}

TEST_F(ShapesTest, RectangleEdgesAndFill) {
  gdi_rectangle(10, 20, 30, 40, RGB_GREEN, RGB_RED, 1);
  struct Probe {
    int x, y, expected;
  } probes[] = {{10, 20, RED}, {29, 20, RED}, {10, 39, RED}, {29, 39, RED}, {20, 20, RED}, {29, 30, RED},
                {11, 21, GREEN}, {28, 38, GREEN}, {30, 30, 0}, {20, 40, 0}, {9, 30, 0}, {20, 19, 0}};
  for (const auto& p : probes) EXPECT_EQ(back(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(ShapesTest, PolygonFillInsideAndOutside) {
  // A square with a notch cut from its top edge down to the middle.
  const ShapePoint notched[] = {{20, 20}, {40, 20}, {40, 60}, {60, 60}, {60, 20}, {80, 20}, {80, 80}, {20, 80}};
  gdi_polygon(notched, 8, RGB_GREEN, RGB_RED, 1);
  struct Probe {
    int x, y, expected;
  } probes[] = {{30, 30, GREEN}, {50, 70, GREEN}, {70, 30, GREEN}, {50, 40, 0}, {10, 50, 0},
                {90, 50, 0},     {20, 20, RED},   {80, 80, RED},   {50, 60, RED}, {50, 81, 0}};
  for (const auto& p : probes) EXPECT_EQ(back(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(ShapesTest, WideLinesAreAsThickAsThePen) {
  for (int width = 1; width <= 7; ++width) {
    fill(display.back_buffer, 0);
    gdi_line(20, 100, 200, 100, RGB_WHITE, width);
    gdi_line(250, 20, 250, 200, RGB_WHITE, width);
    int across = 0, along = 0;
    for (int y = 80; y < 120; ++y) across += back(100, y) == 255;
    for (int x = 230; x < 270; ++x) along += back(x, 100) == 255;
    EXPECT_EQ(across, width) << "horizontal, pen " << width;
    EXPECT_EQ(along, width) << "vertical, pen " << width;
  }
}

TEST_F(ShapesTest, ColoursMatchTheNearestPaletteEntry) {
  struct Case {
    uint32_t colour;
    int expected;
    const char* what;
  } cases[] = {
      {0x000000, 0, "black"},
      {0xFFFFFF, 255, "white"},
      {0x818082, 129, "nearest grey"},
      {0x0A0AFA, RED, "nearly red"},
      {RGB_BLUE, BLUE, "a tie goes to the lower index"},
      {0x7FFF0000, BLUE, "the top byte is not a colour"},
  };
  for (const auto& c : cases) {
    gdi_pixel(5, 5, c.colour);
    EXPECT_EQ(back(5, 5), c.expected) << c.what;
  }
}

TEST_F(ShapesTest, ClearScreenLeavesTheEntryNearestToBlack) {
  colour.palette_entries[0] = {40, 40, 40, 0};
  colour.palette_entries[77] = {0, 0, 0, 0};
  fill(display.back_buffer, 5);
  clear_screen();
  EXPECT_EQ(changed(77).empty(), true) << "every pixel is index 77";
  create_picture_slot(5, 100, 50);
  fill(slot_surface(5), 5);
  display.draw_target = 5;
  clear_screen();
  EXPECT_TRUE(changed(77, -1, slot_surface(5)).empty());
}

TEST_F(ShapesTest, StretchOntoItsOwnSlotDrawsNothing) {
  display.draw_target = 3;
  const auto before = pixels(slot_surface(3));
  gdi_stretch(0, 0, 3, 0, 0, 2, 2, 4, 3);
  EXPECT_EQ(pixels(slot_surface(3)), before);
}

TEST_F(ShapesTest, HostileArgumentsStayInsideTheSurface) {
  create_picture_slot(4, 8, 6);
  create_picture_slot(5, 8, 6);
  fill(slot_surface(5), 9);
  const ShapePoint huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 3}};
  const std::string long_text(100000, 'x');
  for (int target : {-1, 4}) {
    display.draw_target = target;
    gdi_rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, RGB_RED, RGB_GREEN, INT_MAX);
    gdi_rectangle(INT_MAX, INT_MAX, INT_MIN, INT_MIN, RGB_RED, RGB_GREEN, -5);
    gdi_line(INT_MIN, 3, INT_MAX, 5, RGB_WHITE, 1);
    gdi_line(INT_MAX, INT_MIN, INT_MIN, INT_MAX, RGB_WHITE, 1000000);
    gdi_polygon(huge, 4, RGB_BLUE, RGB_WHITE, 3);
    gdi_polygon(nullptr, 4, RGB_BLUE, RGB_WHITE, 1);
    gdi_polygon(huge, -1, RGB_BLUE, RGB_WHITE, 1);
    gdi_bezier(huge, 4, RGB_WHITE, 9);
    gdi_bezier(huge, 3, RGB_WHITE, 1);
    gdi_pixel(INT_MIN, INT_MAX, RGB_WHITE);
    gdi_stretch(INT_MIN, INT_MIN, 3, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    gdi_stretch(-3, -3, 3, -10, -10, 50, 50, 400, 300);
    gdi_stretch(0, 0, 6, 0, 0, 4, 4, 4, 4);  // empty slot
    gdi_stretch_keyed(-5, -5, 3, -100, -100, 100, 100, 1000, 1000);
    gdi_stretch_keyed(0, 0, 7, 0, 0, 4, 4, 4, 4);
    begin_text(INT_MAX);
    text_out(INT_MIN, INT_MIN, long_text.c_str());
    end_text();
    begin_text(12);
    text_out(INT_MAX - 3, 0, long_text.c_str());
    text_box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, long_text.c_str(), 0);
    text_box(INT_MAX, INT_MAX, INT_MIN, INT_MIN, long_text.c_str(), 21);
    end_text();
    draw_text_fmt(INT_MIN, -5, "%s", long_text.c_str());
  }
  EXPECT_TRUE(changed(9, -1, slot_surface(5)).empty()) << "a surface nobody drew on is untouched";
  platform::SurfaceAccess a;
  EXPECT_TRUE(platform::surface_lock(display.back_buffer, &a)) << "no drawing context was left open";
  platform::surface_unlock(display.back_buffer);
}

}  // namespace
