// "data/save.dat": CONTINUE starts at the saved stage only when the stage exists and its check
// value matches; whatever it gives, saving that stage and reading it back gives it again.
#include "engine/world/world.h"
#include "fuzz_support.h"
#include "game/game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  world.stage_count = GAME_STAGES;
  fuzz::write_input("data/save.dat", data, size);
  const int32_t stage = saved_stage();
  FUZZ_CHECK(stage >= 1 && stage <= GAME_STAGES);
  world.stage_number = stage;
  FUZZ_CHECK(write_save());
  FUZZ_CHECK(saved_stage() == stage);
  return 0;
}
