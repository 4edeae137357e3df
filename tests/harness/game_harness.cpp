#include "game_harness.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/display/display.h"
#include "engine/display/palette.h"
#include "engine/draw/draw.h"
#include "engine/play/play.h"
#include "engine/shell/input.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "editor/editor.h"
#include "game/game.h"
#include "platform/display_device.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/sound/midi_commands.h"

namespace fs = std::filesystem;

namespace {
GameHarness* current = nullptr;
// The colour tables take a while to build; the first run's cache serves the later ones.
std::string palette_cache;
}  // namespace

GameHarness::GameHarness(void (*install)()) : install_(install) {
  char name[] = "/tmp/vextor3-run-XXXXXX";
  folder_ = mkdtemp(name) ? name : "";
  std::error_code ignored;
  const fs::path data(VX_HARNESS_DATA_DIR);
  if (fs::is_directory(data, ignored)) {
    fs::copy(data, folder_, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    fs::remove(fs::path(folder_) / "usermap.dat", ignored);
  }
  fs::create_directories(fs::path(folder_) / "data", ignored);
  if (!palette_cache.empty() && !exists("palfile.dat")) write_file("palfile.dat", palette_cache);
  previous_folder_ = fs::current_path().string();
  fs::current_path(folder_);
  platform::set_host(&host);
  platform::set_program_folder(folder_.c_str());
  reset_engine();
}

GameHarness::~GameHarness() {
  reset_engine();
  if (current == this) current = nullptr;
  platform::set_program_folder(nullptr);
  std::error_code ignored;
  fs::current_path(previous_folder_, ignored);
  fs::remove_all(folder_, ignored);
}

void GameHarness::reset_engine() {
  ::reset_engine();
  shell.settings = ShellSettings{};
  reset_world();
  reset_play();
  reset_game_front();
  reset_editor_front();
}

bool GameHarness::at_rest() { return shell.game_state == STATE_PLAY && world.pending_action == PENDING_NONE; }

void GameHarness::stop() {
  shell.game_state = STATE_ENDED;
  platform::post_message(shell.main_window, platform::WM_CLOSE, 0, 0);
}

void GameHarness::frame_trampoline(int state) {
  GameHarness& h = *current;
  h.waits_this_frame_ = 0;
  if (h.frames >= h.max_frames_) {
    h.hit_limit = true;
    h.stop();
    return;
  }
  if (h.frame_ms) h.host.advance_ms(h.frame_ms);
  if (h.each_frame) h.each_frame(h, h.frames);
  ++h.frames;
  // The script may have stopped the run or moved to another state; run what is current now.
  if (shell.game_state != state) {
    if (shell.game_state < 0 || shell.game_state >= STATE_COUNT) return;
    state = shell.game_state;
  }
  if (h.real_handlers_[state]) h.real_handlers_[state]();
}

void GameHarness::on_wait() {
  if (each_wait) each_wait(*this);
  if (++waits_this_frame_ > max_waits_) {
    hit_limit = true;
    host.set_key(platform::VK_ESCAPE, true);
  }
}

int GameHarness::run(int max_frames, int max_waits) {
  reset_engine();
  current = this;
  max_frames_ = max_frames;
  max_waits_ = max_waits;
  frames = 0;
  hit_limit = false;
  waits_this_frame_ = 0;
  host.on_wait = [this](platform::HeadlessHost&) { on_wait(); };
  install_();
  // Every state the program handles goes through the script first.
  static const StateHandler trampolines[STATE_COUNT] = {trampoline<0>, trampoline<1>, trampoline<2>,
                                                        trampoline<3>, trampoline<4>, trampoline<5>};
  StateHandler wrapped[STATE_COUNT];
  for (int s = 0; s < STATE_COUNT; ++s) {
    real_handlers_[s] = shell.settings.handlers[s];
    wrapped[s] = shell.settings.handlers[s] ? trampolines[s] : nullptr;
  }
  set_state_handlers(wrapped);
  const int result = app_main();
  host.on_wait = nullptr;
  if (palette_cache.empty() && exists("palfile.dat")) palette_cache = read_file("palfile.dat");
  return result;
}

std::string GameHarness::path(const std::string& name) const { return folder_ + "/" + name; }

bool GameHarness::exists(const std::string& name) const {
  std::error_code ignored;
  return fs::is_regular_file(path(name), ignored);
}

std::string GameHarness::read_file(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void GameHarness::write_file(const std::string& name, const std::string& bytes) const {
  std::error_code ignored;
  fs::create_directories(fs::path(path(name)).parent_path(), ignored);
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

void GameHarness::remove_file(const std::string& name) const {
  std::error_code ignored;
  fs::remove(path(name), ignored);
}
