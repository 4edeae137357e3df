// The whole game with the input as its "data/stage.dat": START, then stage 1 and seven more
// chosen by the input are loaded in turn and played for a few frames with keys drawn from the
// input, the piece always inside the grid. (stage_dat_fuzz loads every stage; playing all 50
// would make each run take seconds.)
#include <cstdint>
#include <string>

#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "fuzz_support.h"
#include "game_harness.h"
#include "platform/keys.h"

namespace {
constexpr int FRAMES_PER_STAGE = 4;
constexpr int STAGES_PLAYED = 8;

bool playing() {
  return shell.game_state == STATE_PLAY || shell.game_state == STATE_MOVING || shell.game_state == STATE_TURNING;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameHarness h;
  h.host.keep_frames = 1;
  h.write_file("data/stage.dat", std::string(fuzz::as_text(data, size)));
  h.frame_ms = 50;
  uint64_t keys = 0x9E3779B97F4A7C15ull;  // the key sequence follows the input
  for (size_t i = 0; i < size; ++i) keys = (keys ^ data[i]) * 0x100000001B3ull;
  int played = 0, frames_in_stage = 0, held = 0, menu_passes = 0;
  auto next_random = [&keys] {
    keys = keys * 6364136223846793005ull + 1442695040888963407ull;
    return keys >> 33;
  };
  h.each_frame = [&](GameHarness& g, int) {
    if (playing()) {
      FUZZ_CHECK(world.piece_x >= 0 && world.piece_x < GRID_SIZE && world.piece_y >= 0 && world.piece_y < GRID_SIZE);
    }
    if (held > 0 && --held == 0) g.host.release_all_keys();
    // START once the menu has been shown for two passes with nothing held.
    menu_passes = shell.game_state == STATE_MENU && held == 0 ? menu_passes + 1 : 0;
    if (menu_passes >= 2) {
      g.host.set_key(platform::VK_SPACE, true);
      held = 1;
      return;
    }
    if (!playing()) return;
    if (played == 0 || ++frames_in_stage > FRAMES_PER_STAGE) {
      if (++played > STAGES_PLAYED) {
        g.stop();
        return;
      }
      const int stage = played == 1 ? 1 : 2 + static_cast<int>(next_random() % (MAX_STAGES - 1));
      world.stage_number = stage;
      load_stage(stage);
      shell.game_state = STATE_PLAY;
      frames_in_stage = 0;
      return;
    }
    static const int choice[] = {platform::VK_LEFT, platform::VK_RIGHT, 'C', 'X', 'Z', 'Q'};
    const uint64_t r = next_random();
    g.host.set_key(choice[r % 6], true);
    held = 1 + static_cast<int>((r >> 8) % 3);
  };
  h.run(STAGES_PLAYED * (FRAMES_PER_STAGE + 2) + 400, 2000);
  return 0;
}
