#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/messages.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <SDL_syswm.h>

namespace {

using platform::PaletteEntry;

constexpr int W = 320, H = 240, PITCH = 336;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

uint32_t rgb(const PaletteEntry& e) { return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue; }

// Each window test runs on both ways of drawing (VX_PRESENT=gl and software).
class SdlWindow : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
    host_ = make_sdl_host();
    platform::set_host(host_.get());
    platform::reset_messages();
    ASSERT_EQ(host_->open_window("sdl host test"), 1);
    ASSERT_EQ(host_->has_display(), 1);
    window_ = SDL_GetWindowFromID(sdl_host_window_id(*host_));
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    host_.reset();
    platform::reset_messages();
  }

  // Presents and gives the host the time of one refresh to put the frame on the screen.
  void show(const std::vector<uint8_t>& frame, const PaletteEntry* palette, int pitch = PITCH) {
    host_->present(frame.data(), pitch, W, H, palette);
    host_->wait_ms(40);
  }

  uint64_t updates() { return sdl_host_stats(*host_).screen_updates; }

  // Lets the window system say all it has to say after opening (each expose redraws), until
  // it has been quiet for a while.
  void settle() {
    for (int quiet = 0, i = 0; quiet < 4 && i < 100; ++i) {
      const uint64_t before = updates();
      host_->pump_events();
      host_->wait_ms(50);
      quiet = updates() == before ? quiet + 1 : 0;
    }
  }

  void push_window_event(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  bool software() { return sdl_host_stats(*host_).software_present; }

  void output_size(int* w, int* h) {
    if (SDL_Renderer* renderer = SDL_GetRenderer(window_)) SDL_GetRendererOutputSize(renderer, w, h);
    else SDL_GetWindowSizeInPixels(window_, w, h);
  }

  // Resizes the window and waits until the drawing area has that size.
  bool resize(int w, int h) {
    SDL_SetWindowSize(window_, w, h);
    int now_w = 0, now_h = 0;
    for (int i = 0; i < 50 && (now_w != w || now_h != h); ++i) {
      host_->pump_events();
      SDL_Delay(10);
      output_size(&now_w, &now_h);
    }
    return now_w == w && now_h == h;
  }

  uint32_t* surface_pixel(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    EXPECT_NE(s, nullptr);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return nullptr;
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch) + x;
  }

  uint32_t pixel_at(int x, int y) {
    uint32_t p = 0;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window_)) {
      SDL_Rect r{x, y, 1, 1};
      EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
    } else if (const uint32_t* at = surface_pixel(x, y)) {
      uint8_t red = 0, green = 0, blue = 0;
      SDL_GetRGB(*at, SDL_GetWindowSurface(window_)->format, &red, &green, &blue);
      p = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }
    return p & 0xFFFFFF;
  }

  // Posted messages so far, as (message, wparam) pairs.
  std::vector<std::pair<uint32_t, intptr_t>> drain() {
    std::vector<std::pair<uint32_t, intptr_t>> out;
    platform::Message m;
    host_->pump_events();
    while (platform::peek_message(&m)) {
      platform::get_message(&m);
      out.emplace_back(m.message, m.wparam);
    }
    return out;
  }

  void push_key(uint32_t type, SDL_Scancode scan, int repeat = 0, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  ScopedEnv windowed_{"VX_WINDOWED", "1"};
  ScopedEnv present_{"VX_PRESENT", GetParam()};
  ScopedEnv renderer_{"SDL_RENDER_DRIVER", "software"};  // keeps the frame readable after present
  std::unique_ptr<platform::Host> host_;
  SDL_Window* window_ = nullptr;
};

// Quadrants 1..4, with single marker pixels 6 at the top left and 7 at the bottom right.
TEST_P(SdlWindow, PresentScalesByWholeFactorThroughThePaletteWithBlackBars) {
  std::vector<uint8_t> frame(PITCH * H, 0xEE);  // bytes past the row end must never show
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) frame[y * PITCH + x] = static_cast<uint8_t>(1 + x / 160 + 2 * (y / 120));
  frame[0] = 6;
  frame[(H - 1) * PITCH + W - 1] = 7;
  PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5 + 3), 0};

  show(frame, palette);
  EXPECT_EQ(software(), std::string(GetParam()) == "software");
  int w = 0, h = 0;
  output_size(&w, &h);
  ASSERT_EQ(w, 960);
  ASSERT_EQ(h, 720);
  struct Point { int x, y, index; };
  const Point at_three[] = {{1, 1, 6}, {3, 0, 1}, {479, 10, 1}, {480, 10, 2}, {10, 359, 1},
                            {10, 360, 3}, {956, 716, 4}, {959, 719, 7}, {957, 717, 7}};
  for (const Point& p : at_three) EXPECT_EQ(pixel_at(p.x, p.y), rgb(palette[p.index])) << p.x << "," << p.y;

  // A changed palette must reach the screen even though the pixels did not change.
  palette[1] = {10, 20, 30, 0};
  show(frame, palette);
  EXPECT_EQ(pixel_at(3, 0), 0x0A141Eu);

  // A window a little larger than three times the frame keeps the factor and centres it.
  ASSERT_TRUE(resize(1000, 760));
  show(frame, palette);
  EXPECT_EQ(pixel_at(5, 5), 0u);
  EXPECT_EQ(pixel_at(19, 400), 0u);
  EXPECT_EQ(pixel_at(20, 20), rgb(palette[6]));
  EXPECT_EQ(pixel_at(979, 739), rgb(palette[7]));
  EXPECT_EQ(pixel_at(980, 739), 0u);

  // A window smaller than the frame shows all of it, fitted.
  ASSERT_TRUE(resize(160, 120));
  show(frame, palette);
  EXPECT_EQ(pixel_at(40, 30), rgb(palette[1]));
  EXPECT_EQ(pixel_at(120, 30), rgb(palette[2]));
  EXPECT_EQ(pixel_at(40, 90), rgb(palette[3]));
  EXPECT_EQ(pixel_at(120, 90), rgb(palette[4]));

  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  const auto posted = drain();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), std::make_pair(platform::WM_KEYDOWN, intptr_t{platform::VK_ESCAPE}));
}

TEST_P(SdlWindow, AFrameEqualToTheOneOnScreenIsNotPresentedAgain) {
  std::vector<uint8_t> frame(PITCH * H, 3);
  PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 0};
  show(frame, palette);
  settle();
  const uint64_t first = updates();
  for (int i = 0; i < 10; ++i) show(frame, palette);
  EXPECT_EQ(updates(), first);
  // Bytes past the row end are not part of the frame.
  std::vector<uint8_t> padded = frame;
  for (int y = 0; y < H; ++y) padded[y * PITCH + W] = 99;
  show(padded, palette);
  EXPECT_EQ(updates(), first);

  struct Change {
    const char* what;
    int pixel;            // index into the frame to change, -1 none
    int palette_entry;    // entry to change, -1 none
    uint8_t window_event;  // pushed before presenting the same frame again, 0 none
    uint32_t sdl_event;    // the same for a render event
  };
  const Change changes[] = {
      {"one pixel", (H - 1) * PITCH + W - 1, -1, 0, 0},
      {"one palette entry", -1, 200, 0, 0},
      {"window uncovered", -1, -1, SDL_WINDOWEVENT_EXPOSED, 0},
      {"window resized", -1, -1, SDL_WINDOWEVENT_SIZE_CHANGED, 0},
      {"device lost and restored", -1, -1, 0, SDL_RENDER_DEVICE_RESET},
  };
  for (const Change& c : changes) {
    // A late expose from the window system would redraw too: let it come before counting.
    settle();
    if (c.pixel >= 0) frame[c.pixel] ^= 1;
    if (c.palette_entry >= 0) palette[c.palette_entry].green ^= 0x40;
    if (c.window_event) push_window_event(c.window_event);
    if (c.sdl_event) {
      SDL_Event e{};
      e.type = c.sdl_event;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    const uint64_t before = updates();
    host_->pump_events();
    show(frame, palette);
    EXPECT_EQ(updates(), before + 1) << c.what;
    for (int i = 0; i < 3; ++i) show(frame, palette);
    EXPECT_EQ(updates(), before + 1) << c.what;
  }
  EXPECT_EQ(pixel_at(959, 719), rgb(palette[2]));
  EXPECT_EQ(pixel_at(10, 10), rgb(palette[3]));
}

TEST_P(SdlWindow, UpdatesComeNoFasterThanTheDisplayRefreshesAndTheNewestFrameShows) {
  const int refresh_hz = sdl_host_stats(*host_).refresh_hz;
  ASSERT_GT(refresh_hz, 0);
  std::vector<uint8_t> frame(PITCH * H, 0);
  PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  show(frame, palette);
  // A new frame every millisecond for 200 ms, as a handler that presents in a loop would.
  const uint64_t before = updates();
  const uint32_t start = host_->now_ms();
  uint8_t value = 0;
  while (host_->now_ms() - start < 200) {
    frame[0] = ++value;
    host_->present(frame.data(), PITCH, W, H, palette);
    host_->wait_ms(1);
  }
  const uint32_t took = host_->now_ms() - start;
  EXPECT_LE(updates() - before, took * refresh_hz / 1000 + 1);
  EXPECT_GE(updates() - before, 2u);
  // The last frame is owed, not lost: the next wait shows it.
  host_->wait_ms(40);
  EXPECT_EQ(pixel_at(0, 0), rgb(palette[value]));
}

// Software: a frame that differs in one row is converted for that row alone, an uncovered
// window gets the surface again without converting, and a new palette converts everything.
TEST_P(SdlWindow, OnTheWindowSurfaceOnlyChangedRowsAreDrawnAgain) {
  if (!software()) GTEST_SKIP() << "the renderer draws the whole frame";
  std::vector<uint8_t> frame(PITCH * H, 1);
  PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i * 3), uint8_t(i), uint8_t(200 - i), 0};
  show(frame, palette);
  settle();
  // Marks straight on the surface in frame rows 0 and 100 (screen rows 0 and 300 at 3x).
  const uint32_t mark = 0x00123456;
  *surface_pixel(0, 0) = mark;
  *surface_pixel(0, 300) = mark;
  frame[100 * PITCH + 5] = 2;
  show(frame, palette);
  EXPECT_EQ(pixel_at(15, 300), rgb(palette[2]));
  EXPECT_EQ(pixel_at(0, 300), rgb(palette[1]));  // the changed row is drawn whole
  EXPECT_EQ(*surface_pixel(0, 0), mark);         // the others are not drawn again

  push_window_event(SDL_WINDOWEVENT_EXPOSED);
  host_->pump_events();
  show(frame, palette);
  EXPECT_EQ(*surface_pixel(0, 0), mark);

  palette[200].red ^= 1;
  show(frame, palette);
  EXPECT_EQ(pixel_at(0, 0), rgb(palette[1]));
}

INSTANTIATE_TEST_SUITE_P(Present, SdlWindow, ::testing::Values("gl", "software"));

TEST_P(SdlWindow, KeyEventsPostVirtualKeyCodes) {
  drain();  // whatever the window system said on opening
  struct Case {
    uint32_t type;
    SDL_Scancode scan;
    int repeat;
    uint32_t message;  // 0: nothing is posted
    intptr_t vk;
  };
  const Case cases[] = {
      {SDL_KEYDOWN, SDL_SCANCODE_LEFT, 0, platform::WM_KEYDOWN, platform::VK_LEFT},
      {SDL_KEYDOWN, SDL_SCANCODE_Q, 0, platform::WM_KEYDOWN, 'Q'},
      {SDL_KEYUP, SDL_SCANCODE_0, 0, platform::WM_KEYUP, '0'},
      {SDL_KEYDOWN, SDL_SCANCODE_9, 0, platform::WM_KEYDOWN, '9'},
      {SDL_KEYDOWN, SDL_SCANCODE_KP_7, 0, platform::WM_KEYDOWN, platform::VK_NUMPAD0 + 7},  // not the main 7
      {SDL_KEYDOWN, SDL_SCANCODE_KP_0, 0, platform::WM_KEYDOWN, platform::VK_NUMPAD0},
      {SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, 0, platform::WM_KEYDOWN, platform::VK_SHIFT},
      {SDL_KEYDOWN, SDL_SCANCODE_LALT, 0, platform::WM_KEYDOWN, platform::VK_MENU},
      {SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, 0, platform::WM_KEYDOWN, platform::VK_RETURN},
      {SDL_KEYDOWN, SDL_SCANCODE_F9, 0, platform::WM_KEYDOWN, platform::VK_F9},
      {SDL_KEYDOWN, SDL_SCANCODE_F12, 0, platform::WM_KEYDOWN, platform::VK_F12},
      {SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1, 0, 0},  // repeats are dropped
  };
  for (const Case& c : cases) {
    push_key(c.type, c.scan, c.repeat);
    const auto posted = drain();
    if (c.message == 0) {
      EXPECT_TRUE(posted.empty()) << SDL_GetScancodeName(c.scan);
    } else {
      ASSERT_EQ(posted.size(), 1u) << SDL_GetScancodeName(c.scan);
      EXPECT_EQ(posted[0], std::make_pair(c.message, c.vk)) << SDL_GetScancodeName(c.scan);
    }
  }

  // Alt+Enter switches to full screen and back to the window; it posts no key.
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, KMOD_LALT);
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, KMOD_LALT);
  drain();
  EXPECT_FALSE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);

  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  const auto posted = drain();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], std::make_pair(platform::WM_KEYDOWN, intptr_t{platform::VK_ESCAPE}));
}

TEST_P(SdlWindow, ControllerPluggedInMapsToEngineButtonsUntilPulledOut) {
  // Other tests' windows on the same display may hold the focus, and SDL drops pad input
  // of a program in the background.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  platform::JoystickReading r{};
  EXPECT_EQ(host_->joystick_read(0, &r), 0);
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  host_->pump_events();
  ASSERT_EQ(host_->joystick_read(0, &r), 1);
  EXPECT_NEAR(r.x, 32767.0, 1.0);
  EXPECT_NEAR(r.y, 32767.0, 1.0);
  EXPECT_EQ(r.buttons, 0u);
  EXPECT_EQ(host_->joystick_read(1, &r), 0);
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);

  const struct {
    SDL_GameControllerButton button;
    int engine_button;
  } buttons[] = {{SDL_CONTROLLER_BUTTON_BACK, 1},          {SDL_CONTROLLER_BUTTON_START, 1},
                 {SDL_CONTROLLER_BUTTON_A, 2},             {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 2},
                 {SDL_CONTROLLER_BUTTON_X, 3},             {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 3},
                 {SDL_CONTROLLER_BUTTON_Y, 4},             {SDL_CONTROLLER_BUTTON_B, 5}};
  for (const auto& b : buttons) {
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
    host_->pump_events();
    ASSERT_EQ(host_->joystick_read(0, &r), 1);
    EXPECT_EQ(r.buttons, 1u << (b.engine_button - 1)) << SDL_GameControllerGetStringForButton(b.button);
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
  }

  // The d-pad wins over the stick; the stick alone gives its own position.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  host_->pump_events();
  ASSERT_EQ(host_->joystick_read(0, &r), 1);
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 65535u);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
  host_->pump_events();
  ASSERT_EQ(host_->joystick_read(0, &r), 1);
  EXPECT_EQ(r.x, 52768u);

  SDL_JoystickDetachVirtual(index);
  host_->pump_events();
  EXPECT_EQ(host_->joystick_read(0, &r), 0);
}

// Without VX_PRESENT: an X server that gives no direct rendering (as Xvfb) draws in software,
// without opening GL; one that does keeps the renderer unless its GL is a software one.
TEST(SdlHost, WithoutDirectRenderingTheWindowSurfaceIsChosen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
  ScopedEnv present("VX_PRESENT", nullptr), windowed("VX_WINDOWED", "1");
  auto host = make_sdl_host();
  ASSERT_EQ(host->open_window("choice test"), 1);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(sdl_host_window_id(*host)), &info));
  if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not an X server";
  int opcode = 0, event = 0, error = 0;
  const bool direct = XQueryExtension(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
                      XQueryExtension(info.info.x11.display, "DRI2", &opcode, &event, &error);
  if (direct) GTEST_SKIP() << "this X server renders directly; the choice then rests on its GL";
  EXPECT_TRUE(sdl_host_stats(*host).software_present);
}

TEST(SdlHost, WithoutADisplayTheWindowDoesNotOpen) {
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  auto host = make_sdl_host();
  EXPECT_EQ(host->open_window("no display"), 0);
  EXPECT_EQ(host->has_display(), 0);
  const uint8_t pixel = 0;
  PaletteEntry palette[256] = {};
  host->present(&pixel, 1, 1, 1, palette);
  host->pump_events();
  EXPECT_EQ(host->key_state(platform::VK_ESCAPE), 0);
  platform::JoystickReading reading;
  EXPECT_EQ(host->joystick_read(0, &reading), 0);
  host->message_box("Can't create the display", "error");
  host->close_window();
}

std::atomic<int> pulls{0};
std::atomic<int> last_frames{0};
void counting_pull(int16_t* out, int frames, void*) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0;  // the whole buffer is ours to fill
  last_frames = frames;
  ++pulls;
}

TEST(SdlHost, AudioPullsUntilClosed) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  auto host = make_sdl_host();
  const int rate = host->audio_open(counting_pull, nullptr);
  ASSERT_TRUE(rate == 44100 || rate == 48000) << rate;
  for (int i = 0; i < 200 && pulls == 0; ++i) SDL_Delay(10);
  EXPECT_GT(pulls.load(), 0);
  EXPECT_GT(last_frames.load(), 0);
  host->audio_close();
  const int after_close = pulls;
  SDL_Delay(100);
  EXPECT_EQ(pulls.load(), after_close);
}

TEST(SdlHost, WaitReturnsAtTheTargetNotBefore) {
  auto host = make_sdl_host();
  // A loaded machine wakes a sleeper late now and then, a wait that oversleeps does so every
  // time: the lateness that counts is the least of several tries. Early is wrong every time.
  constexpr int TRIES = 8;
  uint32_t least_late = UINT32_MAX;
  for (int t = 0; t < TRIES; ++t) {
    const uint32_t start = host->now_ms();
    host->wait_until_ms(start - 5);  // already past: at once
    least_late = std::min(least_late, host->now_ms() - start);
  }
  EXPECT_LT(least_late, 10u);
  for (uint32_t ms : {1u, 7u, 25u}) {
    least_late = UINT32_MAX;
    for (int t = 0; t < TRIES; ++t) {
      const uint32_t target = host->now_ms() + ms;
      host->wait_until_ms(target);
      const uint32_t now = host->now_ms();
      EXPECT_GE(static_cast<int32_t>(now - target), 0) << ms;
      least_late = std::min(least_late, now - target);
    }
    EXPECT_LT(least_late, 15u) << ms;
  }
  // A duration is measured on the fine clock, so it never ends early however the milliseconds
  // fall.
  for (uint32_t ms : {1u, 2u, 5u}) {
    const auto before = std::chrono::steady_clock::now();
    host->wait_ms(ms);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(ms));
  }
}

}  // namespace
