#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/sdl/graphics_driver.h"
#include "platform/sdl/window_picture.h"

namespace {

using platform::JoystickReading;
using platform::PaletteEntry;

constexpr int FRAME_WIDTH = 320;
constexpr int FRAME_HEIGHT = 240;
constexpr int WINDOW_SCALE = 3;
constexpr int MAX_FRAME_SIDE = 4096;
constexpr platform::WindowHandle THE_WINDOW = 1;

// Virtual keys beyond the ones the engine names.
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F13 = 124;
constexpr int VK_LSHIFT = 160;
constexpr int VK_RSHIFT = 161;
constexpr int VK_LCONTROL = 162;
constexpr int VK_RCONTROL = 163;
constexpr int VK_LMENU = 164;
constexpr int VK_RMENU = 165;

struct FixedKey {
  int vk;
  SDL_Scancode first, second;
};

// Keys whose place does not depend on the keyboard layout. The two-sided modifiers come
// before their one-sided codes so that an event names the generic code, as Windows does.
const FixedKey FIXED_KEYS[] = {
    {platform::VK_BACK, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN},
    {platform::VK_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN},
    {platform::VK_RETURN, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {platform::VK_SHIFT, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    {platform::VK_CONTROL, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    {platform::VK_MENU, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    {VK_PAUSE, SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN},
    {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_UNKNOWN},
    {platform::VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {platform::VK_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
    {platform::VK_PRIOR, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN},
    {platform::VK_NEXT, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN},
    {platform::VK_END, SDL_SCANCODE_END, SDL_SCANCODE_UNKNOWN},
    {platform::VK_HOME, SDL_SCANCODE_HOME, SDL_SCANCODE_UNKNOWN},
    {platform::VK_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
    {platform::VK_UP, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
    {platform::VK_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
    {platform::VK_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
    {platform::VK_INSERT, SDL_SCANCODE_INSERT, SDL_SCANCODE_UNKNOWN},
    {platform::VK_DELETE, SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_UNKNOWN},
    {VK_ADD, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_UNKNOWN},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_UNKNOWN},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_UNKNOWN},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_UNKNOWN},
    {VK_LSHIFT, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UNKNOWN},
    {VK_RSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_UNKNOWN},
    {VK_LCONTROL, SDL_SCANCODE_LCTRL, SDL_SCANCODE_UNKNOWN},
    {VK_RCONTROL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_UNKNOWN},
    {VK_LMENU, SDL_SCANCODE_LALT, SDL_SCANCODE_UNKNOWN},
    {VK_RMENU, SDL_SCANCODE_RALT, SDL_SCANCODE_UNKNOWN},
    {186, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_UNKNOWN},
    {187, SDL_SCANCODE_EQUALS, SDL_SCANCODE_UNKNOWN},
    {188, SDL_SCANCODE_COMMA, SDL_SCANCODE_UNKNOWN},
    {189, SDL_SCANCODE_MINUS, SDL_SCANCODE_UNKNOWN},
    {190, SDL_SCANCODE_PERIOD, SDL_SCANCODE_UNKNOWN},
    {191, SDL_SCANCODE_SLASH, SDL_SCANCODE_UNKNOWN},
    {192, SDL_SCANCODE_GRAVE, SDL_SCANCODE_UNKNOWN},
    {219, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_UNKNOWN},
    {220, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_UNKNOWN},
    {221, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_UNKNOWN},
    {222, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_UNKNOWN},
};

struct Pad {
  SDL_GameController* controller = nullptr;  // null for a joystick without a mapping
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID instance = -1;
};

uint32_t bit(int button) { return 1u << (button - 1); }

class SdlHost : public platform::Host {
 public:
  SdlHost() : start_ns_(monotonic_ns()) {}
  ~SdlHost() override {
    audio_close();
    close_window();
    for (Pad& pad : pads_) close_pad_slot(pad);
    if (joystick_ready_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
  }

  int open_window(const char* caption) override {
    if (window_) return 1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "no display: %s\n", SDL_GetError());
      return 0;
    }
    video_ready_ = true;
    if (!shows_on_a_screen()) {
      std::fprintf(stderr, "no display: only the %s video driver is available\n", SDL_GetCurrentVideoDriver());
      close_window();
      return 0;
    }
    const char* windowed = std::getenv("VX_WINDOWED");
    const bool start_windowed = windowed && windowed[0] && std::strcmp(windowed, "0") != 0;
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!start_windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Full screen starts as a window covering the desktop: without a window manager nobody
    // else would give the window the screen's size, and SDL would draw for a size it has not.
    SDL_Rect area{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FRAME_WIDTH * WINDOW_SCALE, FRAME_HEIGHT * WINDOW_SCALE};
    if (!start_windowed && SDL_GetDisplayBounds(0, &area) != 0)
      area = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FRAME_WIDTH * WINDOW_SCALE, FRAME_HEIGHT * WINDOW_SCALE};
    window_ = SDL_CreateWindow(caption ? caption : "", area.x, area.y, area.w, area.h, flags);
    if (!window_ || !picture_.open(window_)) {
      std::fprintf(stderr, "no display: %s\n", SDL_GetError());
      close_window();
      return 0;
    }
    platform::keep_graphics_driver_loaded();
    SDL_ShowCursor(SDL_DISABLE);
    build_key_map();
    if (!joystick_ready_ && SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
      joystick_ready_ = true;
      open_attached_pads();
    }
    active_ = true;  // the window starts in front; only a later change is reported
    read_refresh_rate();
    show();
    // Keys held at start (F10) are only known once the window has the keyboard; give the
    // window system a moment. The events stay queued for pump_events.
    for (int i = 0; i < 30 && SDL_GetKeyboardFocus() != window_; ++i) {
      SDL_PumpEvents();
      if (SDL_GetKeyboardFocus() != window_) SDL_Delay(5);
    }
    return 1;
  }

  int has_display() override { return window_ ? 1 : 0; }

  void close_window() override {
    picture_.close();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    screen_current_ = false;
    if (video_ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ready_ = false;
  }

  // A frame equal to the newest one (pixels and palette) costs a comparison, not a present;
  // a new frame reaches the screen at once or, within one refresh of the last, at the next
  // refresh (during a wait, a pump or a key poll).
  void present(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry* palette) override {
    if (!window_ || !pixels || !palette) return;
    if (width <= 0 || height <= 0 || width > MAX_FRAME_SIDE || height > MAX_FRAME_SIDE || pitch < width) return;
    if (picture_.take_frame(pixels, pitch, width, height, palette)) screen_current_ = false;
    show_when_due();
  }

  void pump_events() override {
    if (!video_ready_ && !joystick_ready_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
    show_when_due();
  }

  int16_t key_state(int vk) override {
    if (!video_ready_ || vk < 0 || vk > 255) return 0;
    pump_now_and_then();
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    // Scancode 0 (unknown) is never down, so an unmapped entry reads as up.
    const bool down = state[key_scan_[vk][0]] || state[key_scan_[vk][1]];
    return down ? static_cast<int16_t>(0x8000) : 0;
  }

  void cursor_position(int* x, int* y) override {
    int cx = 0, cy = 0;
    if (video_ready_) SDL_GetGlobalMouseState(&cx, &cy);
    if (x) *x = cx;
    if (y) *y = cy;
  }

  int joystick_read(int id, JoystickReading* reading) override {
    if (id < 0 || id > 1 || !pads_[id].joystick) return 0;
    pump_now_and_then();
    // Read once per frame: take the pad's newest state even when events were pumped just now.
    SDL_JoystickUpdate();
    const Pad& pad = pads_[id];
    if (!SDL_JoystickGetAttached(pad.joystick)) return 0;
    JoystickReading r{32768, 32768, 0};
    if (pad.controller) read_controller(pad.controller, r);
    else read_joystick(pad.joystick, r);
    if (reading) *reading = r;
    return 1;
  }

  uint32_t now_ms() override { return static_cast<uint32_t>(elapsed_ns() / 1'000'000); }

  void wait_until_ms(uint32_t target_ms) override {
    const int64_t now = elapsed_ns();
    const int32_t remaining = static_cast<int32_t>(target_ms - static_cast<uint32_t>(now / 1'000'000));
    if (remaining > 0) sleep_until_ns((now / 1'000'000 + remaining) * 1'000'000);
  }

  void wait_ms(uint32_t ms) override { sleep_until_ns(elapsed_ns() + int64_t{ms} * 1'000'000); }

  void message_box(const char* text, const char* caption) override {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    if (!window_) return;
    if (!screen_current_) show();
    // A box behind a full-screen window could never be answered.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", window_);
  }

  int audio_open(platform::AudioPull pull, void* user) override {
    audio_close();
    if (!pull || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    pull_ = pull;
    pull_user_ = user;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlHost::audio_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ && have.freq != 44100 && have.freq != 48000) {
      // Some other native rate: let SDL convert from 44100 rather than mix at an odd rate.
      SDL_CloseAudioDevice(audio_device_);
      audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!audio_device_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      pull_ = nullptr;
      return 0;
    }
    SDL_PauseAudioDevice(audio_device_, 0);
    return have.freq;
  }

  void audio_close() override {
    if (!audio_device_) return;
    SDL_PauseAudioDevice(audio_device_, 1);
    SDL_CloseAudioDevice(audio_device_);  // waits for a running callback to return
    audio_device_ = 0;
    pull_ = nullptr;
    pull_user_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  uint32_t window_id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  SdlHostStats stats() const { return SdlHostStats{screen_updates_, refresh_hz_, window_ && picture_.software()}; }

 private:
  static void audio_callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlHost*>(user);
    self->pull_(reinterpret_cast<int16_t*>(stream), bytes / 4, self->pull_user_);
  }

  // SDL falls back to drivers that draw into memory when no display answers; such a window
  // counts only when the user asked for that driver by name.
  static bool shows_on_a_screen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && SDL_strcasecmp(asked, driver) == 0;
  }

  static int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  }

  int64_t elapsed_ns() const { return monotonic_ns() - start_ns_; }

  // Sleeps to an absolute time on the monotonic clock, which never wakes early; a frame still
  // owed to the screen is shown when its refresh comes.
  void sleep_until_ns(int64_t target_ns) {
    for (;;) {
      show_when_due();
      if (elapsed_ns() >= target_ns) return;
      int64_t wake = target_ns;
      if (owes_a_frame() && last_show_ns_ + refresh_ns_ < wake) wake = last_show_ns_ + refresh_ns_;
      const int64_t at = start_ns_ + wake;
      const timespec deadline{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
      }
    }
  }

  bool owes_a_frame() const { return window_ && !screen_current_; }

  void show_when_due() {
    if (owes_a_frame() && elapsed_ns() - last_show_ns_ >= refresh_ns_) show();
  }

  // Presents never come faster than the display shows them; 60 Hz when it does not say.
  void read_refresh_rate() {
    SDL_DisplayMode mode{};
    const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    refresh_hz_ = SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    refresh_ns_ = 1'000'000'000 / refresh_hz_;
  }

  // Handlers poll keys inside loops that never pump messages; the key state must still move.
  void pump_now_and_then() {
    const uint32_t now = now_ms();
    if (now == last_state_pump_ms_) return;
    last_state_pump_ms_ = now;
    SDL_PumpEvents();
  }

  void handle_event(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:  // the window's close button, or SIGINT / SIGTERM
        platform::post_message(THE_WINDOW, platform::WM_CLOSE, 0, 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        handle_key(event.key);
        break;
      case SDL_WINDOWEVENT:
        handle_window_event(event.window.event);
        break;
      case SDL_KEYMAPCHANGED:
        build_key_map();
        break;
      case SDL_JOYDEVICEADDED:
        open_pad(event.jdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        close_pad(event.jdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        close_pad(event.cdevice.which);
        break;
      case SDL_RENDER_DEVICE_RESET:  // textures are gone: make a new one and show the frame again
        picture_.textures_lost();
        screen_current_ = false;
        break;
      case SDL_RENDER_TARGETS_RESET:  // the screen's contents are gone
        screen_current_ = false;
        break;
      default:
        break;
    }
  }

  void handle_key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scan = key.keysym.scancode;
    const bool is_return = scan == SDL_SCANCODE_RETURN || scan == SDL_SCANCODE_KP_ENTER;
    if (key.type == SDL_KEYDOWN && is_return && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) toggle_full_screen();
      return;
    }
    if (scan < 0 || scan >= SDL_NUM_SCANCODES) return;
    const int vk = scan_key_[scan];
    if (vk == 0) return;
    if (key.type == SDL_KEYDOWN) {
      if (!key.repeat) platform::post_message(THE_WINDOW, platform::WM_KEYDOWN, vk, 0);
    } else {
      platform::post_message(THE_WINDOW, platform::WM_KEYUP, vk, 0);
    }
  }

  void handle_window_event(uint8_t what) {
    switch (what) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (active_) break;
        active_ = true;
        platform::post_message(THE_WINDOW, platform::WM_ACTIVATEAPP, 1, 0);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!active_) break;
        active_ = false;
        platform::post_message(THE_WINDOW, platform::WM_ACTIVATEAPP, 0, 0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        picture_.contents_lost();
        screen_current_ = false;  // redrawn once after this pump, however many came
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        read_refresh_rate();
        break;
      default:
        break;
    }
  }

  void toggle_full_screen() {
    if (!window_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, FRAME_WIDTH * WINDOW_SCALE, FRAME_HEIGHT * WINDOW_SCALE);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
      // Cover the display first, as at start: a window manager would, none does not.
      SDL_Rect area;
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &area) == 0) {
        SDL_SetWindowPosition(window_, area.x, area.y);
        SDL_SetWindowSize(window_, area.w, area.h);
      }
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    show();
  }

  // Shows the newest frame (or black). The refresh limit counts from the start of this update,
  // so that a frame changed every refresh is shown every refresh however long the update takes.
  void show() {
    if (!window_) return;
    last_show_ns_ = elapsed_ns();
    picture_.draw();
    screen_current_ = true;
    ++screen_updates_;
    if (count_file_ && (screen_updates_ == 1 || last_show_ns_ - last_count_ns_ >= 100'000'000)) write_count();
  }

  // For scripts/idle-cpu: the updates so far and the wall-clock time of the first, rewritten
  // at most ten times a second.
  void write_count() {
    last_count_ns_ = last_show_ns_;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (screen_updates_ == 1) first_update_realtime_ns_ = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    if (FILE* f = std::fopen(count_file_, "w")) {
      std::fprintf(f, "%llu %lld\n", static_cast<unsigned long long>(screen_updates_),
                   static_cast<long long>(first_update_realtime_ns_));
      std::fclose(f);
    }
  }

  void add_key(int vk, SDL_Scancode first, SDL_Scancode second) {
    key_scan_[vk][0] = first;
    key_scan_[vk][1] = second;
    for (SDL_Scancode scan : {first, second})
      if (scan != SDL_SCANCODE_UNKNOWN && scan_key_[scan] == 0) scan_key_[scan] = static_cast<uint8_t>(vk);
  }

  // Letters and digits follow the layout (the key that types Q is VK 'Q'); a layout without
  // Latin letters falls back to the key's place on a US keyboard.
  SDL_Scancode layout_key(SDL_Keycode code, SDL_Scancode place) {
    const SDL_Scancode scan = SDL_GetScancodeFromKey(code);
    return scan == SDL_SCANCODE_UNKNOWN ? place : scan;
  }

  void build_key_map() {
    std::memset(key_scan_, 0, sizeof key_scan_);
    std::memset(scan_key_, 0, sizeof scan_key_);
    for (const FixedKey& key : FIXED_KEYS) add_key(key.vk, key.first, key.second);
    for (int i = 0; i < 12; ++i) {
      add_key(platform::VK_F1 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), SDL_SCANCODE_UNKNOWN);
      add_key(VK_F13 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i), SDL_SCANCODE_UNKNOWN);
    }
    add_key(platform::VK_NUMPAD0, SDL_SCANCODE_KP_0, SDL_SCANCODE_UNKNOWN);
    for (int i = 1; i <= 9; ++i) add_key(platform::VK_NUMPAD0 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1), SDL_SCANCODE_UNKNOWN);
    for (int i = 0; i < 26; ++i)
      add_key('A' + i, layout_key(SDLK_a + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)), SDL_SCANCODE_UNKNOWN);
    add_key('0', layout_key(SDLK_0, SDL_SCANCODE_0), SDL_SCANCODE_UNKNOWN);
    for (int i = 1; i <= 9; ++i)
      add_key('0' + i, layout_key(SDLK_0 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1)), SDL_SCANCODE_UNKNOWN);
  }

  static void read_controller(SDL_GameController* c, JoystickReading& r) {
    r.x = static_cast<uint32_t>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) + 32768);
    r.y = static_cast<uint32_t>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) + 32768);
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) r.x = 0;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) r.x = 65535;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) r.y = 0;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) r.y = 65535;
    static const struct {
      SDL_GameControllerButton button;
      int engine_button;
    } BUTTONS[] = {
        {SDL_CONTROLLER_BUTTON_A, 2},           {SDL_CONTROLLER_BUTTON_X, 3},
        {SDL_CONTROLLER_BUTTON_Y, 4},           {SDL_CONTROLLER_BUTTON_B, 5},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 2}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 3},
        {SDL_CONTROLLER_BUTTON_BACK, 1},        {SDL_CONTROLLER_BUTTON_START, 1},
    };
    for (const auto& b : BUTTONS)
      if (SDL_GameControllerGetButton(c, b.button)) r.buttons |= bit(b.engine_button);
  }

  static void read_joystick(SDL_Joystick* j, JoystickReading& r) {
    if (SDL_JoystickNumAxes(j) >= 2) {
      r.x = static_cast<uint32_t>(SDL_JoystickGetAxis(j, 0) + 32768);
      r.y = static_cast<uint32_t>(SDL_JoystickGetAxis(j, 1) + 32768);
    }
    if (SDL_JoystickNumHats(j) >= 1) {
      const Uint8 hat = SDL_JoystickGetHat(j, 0);
      if (hat & SDL_HAT_LEFT) r.x = 0;
      if (hat & SDL_HAT_RIGHT) r.x = 65535;
      if (hat & SDL_HAT_UP) r.y = 0;
      if (hat & SDL_HAT_DOWN) r.y = 65535;
    }
    const int count = SDL_JoystickNumButtons(j) < 32 ? SDL_JoystickNumButtons(j) : 32;
    for (int b = 0; b < count; ++b)
      if (SDL_JoystickGetButton(j, b)) r.buttons |= bit(b + 1);
  }

  void open_attached_pads() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) open_pad(index);
  }

  void open_pad(int index) {
    if (!joystick_ready_ || index < 0 || index >= SDL_NumJoysticks()) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    if (instance < 0) return;
    Pad* free_pad = nullptr;
    for (Pad& pad : pads_) {
      if (pad.joystick && pad.instance == instance) return;  // already open (seen at start)
      if (!pad.joystick && !free_pad) free_pad = &pad;
    }
    if (!free_pad) return;
    Pad pad;
    if (SDL_IsGameController(index)) {
      pad.controller = SDL_GameControllerOpen(index);
      if (pad.controller) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
    }
    if (!pad.joystick) {
      pad.controller = nullptr;
      pad.joystick = SDL_JoystickOpen(index);
    }
    if (!pad.joystick) return;
    pad.instance = instance;
    *free_pad = pad;
  }

  static void close_pad_slot(Pad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    else if (pad.joystick) SDL_JoystickClose(pad.joystick);
    pad = Pad{};
  }

  void close_pad(SDL_JoystickID instance) {
    bool closed = false;
    for (Pad& pad : pads_) {
      if (!pad.joystick || pad.instance != instance) continue;
      close_pad_slot(pad);
      closed = true;
    }
    if (!closed) return;
    // The engine plays with joystick 1: whatever is still plugged in moves up to it.
    if (!pads_[0].joystick && pads_[1].joystick) {
      pads_[0] = pads_[1];
      pads_[1] = Pad{};
    }
    open_attached_pads();
  }

  int64_t start_ns_;  // the monotonic clock when the host was made
  bool video_ready_ = false;
  bool joystick_ready_ = false;
  SDL_Window* window_ = nullptr;
  WindowPicture picture_;                 // the newest frame and the way it is drawn
  bool screen_current_ = false;           // the window shows the newest frame (false: an update is owed)
  int64_t last_show_ns_ = INT64_MIN / 2;  // when the last update of the window began
  int refresh_hz_ = 60;
  int64_t refresh_ns_ = 1'000'000'000 / 60;  // the least time between two updates
  uint64_t screen_updates_ = 0;
  const char* count_file_ = std::getenv("VX_UPDATE_COUNT_FILE");  // null: not counted
  int64_t last_count_ns_ = 0;                                     // when count_file_ was written
  int64_t first_update_realtime_ns_ = 0;
  bool active_ = false;
  SDL_Scancode key_scan_[256][2] = {};
  uint8_t scan_key_[SDL_NUM_SCANCODES] = {};
  uint32_t last_state_pump_ms_ = 0xFFFFFFFFu;
  Pad pads_[2];
  SDL_AudioDeviceID audio_device_ = 0;
  platform::AudioPull pull_ = nullptr;
  void* pull_user_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::Host> make_sdl_host() { return std::make_unique<SdlHost>(); }

uint32_t sdl_host_window_id(platform::Host& host) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  return sdl ? sdl->window_id() : 0;
}

SdlHostStats sdl_host_stats(platform::Host& host) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  return sdl ? sdl->stats() : SdlHostStats{};
}
