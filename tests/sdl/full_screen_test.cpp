// Full screen as the X screen shows it, read back from the root window: the frame scaled by a
// whole factor and centred on the whole screen, at start and after Alt+Enter twice. Run on a
// screen of its own, with a window manager and without (on_own_screen.sh).
//   VX_EXPECT_WINDOW_MANAGER=1 or 0  the test first makes sure one is running or none is
//   VX_SCREENSHOT=FILE.ppm           the screen as the test last read it, to look at
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/sdl_host.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::PaletteEntry;

constexpr int W = 320, H = 240;

uint32_t rgb(const PaletteEntry& e) { return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue; }

class XScreen {
 public:
  XScreen() : display_(XOpenDisplay(nullptr)) {}
  ~XScreen() {
    if (display_) XCloseDisplay(display_);
  }
  bool open() const { return display_ != nullptr; }
  int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
  int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

  bool window_manager_running() {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
  }

  // A window manager that has only just started may drop a window mapped meanwhile (which
  // then never shows). Returns once a window of our own has been mapped through it.
  bool window_manager_maps_windows() {
    const Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display_, probe, StructureNotifyMask);
    bool mapped = false;
    for (int attempt = 0; attempt < 10 && !mapped; ++attempt) {
      XMapWindow(display_, probe);
      XFlush(display_);
      XEvent event;
      for (int i = 0; i < 20 && !mapped; ++i) {
        while (XCheckTypedWindowEvent(display_, probe, MapNotify, &event)) mapped = true;
        if (!mapped) SDL_Delay(25);
      }
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return mapped;
  }

  // The whole screen as 0xRRGGBB values, row by row.
  std::vector<uint32_t> read() {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, width(), height(), AllPlanes, ZPixmap);
    if (!image) return out;
    out.resize(static_cast<size_t>(width()) * height());
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) out[static_cast<size_t>(y) * width() + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
  }

 private:
  Display* display_;
};

void save_ppm(const char* name, const std::vector<uint32_t>& screen, int width, int height) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : screen) {
    const unsigned char c[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
    std::fwrite(c, 1, 3, f);
  }
  std::fclose(f);
}

class FullScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screen_.open()) GTEST_SKIP() << "no X display";
    if (const char* expect = std::getenv("VX_EXPECT_WINDOW_MANAGER")) {
      const bool wanted = expect[0] == '1';
      for (int i = 0; i < 100 && screen_.window_manager_running() != wanted; ++i) SDL_Delay(50);
      ASSERT_EQ(screen_.window_manager_running(), wanted);
      if (wanted) {
        ASSERT_TRUE(screen_.window_manager_maps_windows());
      }
    }
    unsetenv("VX_WINDOWED");
    host_ = make_sdl_host();
    platform::set_host(host_.get());
    platform::reset_messages();
    ASSERT_EQ(host_->open_window("full screen test"), 1);
    window_ = SDL_GetWindowFromID(sdl_host_window_id(*host_));
    ASSERT_NE(window_, nullptr);
    // Quadrants 1..4 with single marker pixels 6 at the top left and 7 at the bottom right.
    frame_.assign(W * H, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) frame_[y * W + x] = static_cast<uint8_t>(1 + x / 160 + 2 * (y / 120));
    frame_[0] = 6;
    frame_[W * H - 1] = 7;
    for (int i = 0; i < 256; ++i) palette_[i] = {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5 + 3), 0};
  }
  void TearDown() override {
    host_.reset();
    platform::reset_messages();
  }

  // The screen shows the frame at the largest whole factor, centred, black around it. The
  // window system takes its time (a window manager more), so the test looks a few times.
  void expect_frame_fills_the_screen(const char* when) {
    const int sw = screen_.width(), sh = screen_.height();
    const int scale = std::min(sw / W, sh / H);
    ASSERT_GE(scale, 1);
    const int x0 = (sw - W * scale) / 2, y0 = (sh - H * scale) / 2;
    struct Point {
      int x, y;
      uint32_t colour;
    };
    const std::vector<Point> points = {
        {x0, y0, rgb(palette_[6])},
        {x0 + scale - 1, y0 + scale - 1, rgb(palette_[6])},
        {x0 + scale, y0, rgb(palette_[1])},
        {x0 + W * scale / 2 - 1, y0 + 5, rgb(palette_[1])},
        {x0 + W * scale / 2, y0 + 5, rgb(palette_[2])},
        {x0 + 5, y0 + H * scale / 2, rgb(palette_[3])},
        {x0 + W * scale - scale - 1, y0 + H * scale - 1, rgb(palette_[4])},
        {x0 + W * scale - 1, y0 + H * scale - 1, rgb(palette_[7])},
        {x0 - 1, y0, 0}, {x0, y0 - 1, 0}, {x0 + W * scale, y0 + H * scale - 1, 0}, {x0, y0 + H * scale, 0},
    };
    std::vector<uint32_t> shown;
    std::string wrong;
    for (int attempt = 0; attempt < 40; ++attempt) {
      host_->pump_events();
      host_->present(frame_.data(), W, W, H, palette_);
      host_->wait_ms(50);
      shown = screen_.read();
      ASSERT_FALSE(shown.empty());
      wrong.clear();
      for (const Point& p : points) {
        if (p.x < 0 || p.y < 0 || p.x >= sw || p.y >= sh) continue;  // no bar on that side
        const uint32_t got = shown[static_cast<size_t>(p.y) * sw + p.x];
        if (got != p.colour) {
          char line[96];
          std::snprintf(line, sizeof line, " (%d,%d) is %06X, not %06X;", p.x, p.y, got, p.colour);
          wrong += line;
        }
      }
      if (wrong.empty()) break;
    }
    if (const char* name = std::getenv("VX_SCREENSHOT")) save_ppm(name, shown, sw, sh);
    EXPECT_TRUE(wrong.empty()) << when << ":" << wrong;
  }

  void alt_enter() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    host_->pump_events();
  }

  XScreen screen_;
  std::unique_ptr<platform::Host> host_;
  SDL_Window* window_ = nullptr;
  std::vector<uint8_t> frame_;
  PaletteEntry palette_[256];
};

TEST_F(FullScreen, TheFrameFillsTheScreenAtStartAndAfterAWindowInBetween) {
  expect_frame_fills_the_screen("at start");
  alt_enter();
  EXPECT_FALSE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
  host_->wait_ms(200);
  alt_enter();
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
  expect_frame_fills_the_screen("after Alt+Enter twice");
}

}  // namespace
