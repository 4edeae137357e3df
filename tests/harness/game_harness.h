// Whole-program runs of a program (vextor3 unless told), in-process on the headless host.
//
//   GameHarness h;                        // temporary program folder holding the built data
//   GameHarness e(install_editor);        // the same for zolbrook (editor/editor.h)
//   h.write_file("data/stage.dat", ...);  // optional: replace or add files before the run
//   h.frame_ms = 50;                      // optional: each frame loop pass takes 50 ms
//   h.each_frame = [](GameHarness& h, int frame) { if (frame == 3) h.host.set_key(' ', true); };
//   int code = h.run(2000);               // start-up, frame loop, shutdown; app_main's result
//   h.host.frames, h.read_file("data/save.dat"), world.stage_number ...  // inspect afterwards
//
// Start-up is the program's own (its install function, app_main) with the working folder and the
// program folder set to the temporary folder. Every engine module's globals are reset before
// the run and when the harness goes away, so runs do not see each other. One harness at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "game/game.h"
#include "platform/headless/headless_host.h"

class GameHarness {
 public:
  // `install` is the program's: it hands the program's settings to the engine before app_main.
  explicit GameHarness(void (*install)() = install_game);
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  // The host the program runs on: set_key / set_joystick, the virtual clock, captured frames
  // (host.frames, host.keep_frames) and host.on_present are the tests'. host.on_pump and
  // host.on_wait belong to the harness: use each_frame and each_wait.
  platform::HeadlessHost host;

  // Called once per frame loop pass, just before the state handler runs (keys set here are
  // seen by that handler), with the number of passes before it.
  std::function<void(GameHarness&, int frame)> each_frame;
  // Called after every wait of the program, including those inside blocking sequences.
  std::function<void(GameHarness&)> each_wait;
  // Virtual milliseconds each pass takes before its handler runs; 0 leaves the loop's own
  // pacing (frames in pairs, 20 ms per pair).
  uint32_t frame_ms = 0;

  // Runs the program until it ends or `max_frames` passes have run; then it is closed as if
  // Escape were pressed. A blocking wait that goes on for `max_waits` waits without a new pass
  // is broken by pressing Escape. Returns app_main's result.
  int run(int max_frames = 100000, int max_waits = 100000);
  // From a script: the program ends through its normal shutdown; no handler runs after this.
  void stop();
  // After a run: whether it ran into max_frames (or max_waits).
  bool hit_limit = false;
  // Passes run so far.
  int frames = 0;

  // 1 when the piece rests and the next pass takes keys: GameState 1 with no pending action.
  static bool at_rest();

  // The temporary program folder and files in it (names relative to it, with slashes).
  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::string read_file(const std::string& name) const;
  void write_file(const std::string& name, const std::string& bytes) const;
  void remove_file(const std::string& name) const;

  // Every engine module's globals back to their state at load (also run by the harness).
  static void reset_engine();

 private:
  static void frame_trampoline(int state);
  template <int State>
  static void trampoline() { frame_trampoline(State); }
  void on_wait();

  void (*install_)() = nullptr;
  std::string folder_;
  std::string previous_folder_;
  int max_frames_ = 0, max_waits_ = 0, waits_this_frame_ = 0;
  void (*real_handlers_[6])() = {};
};
