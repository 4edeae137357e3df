// "usermap.dat", the editor's ten stages and the edit lock after them: the file written from
// what was read reads back to the same stages and lock, the stage tools read the same, and
// every stage loads. The editor reads with walls round each stage to play it and with empty
// cells to edit it; the input's length chooses.
#include "stage_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  reset_world();
  int32_t lock = -77;
  // The stage tools read user files as they are played.
  read_stage_text(reinterpret_cast<const char*>(data), size, USER_STAGES, TILE_WALL, &lock);
  fuzz::check_tools_agree(data, size, stages::Format::user, USER_STAGES);

  const int32_t fill = size % 2 ? TILE_WALL : TILE_EMPTY;
  reset_world();
  lock = -77;
  read_stage_text(reinterpret_cast<const char*>(data), size, USER_STAGES, fill, &lock);

  static fuzz::StoreCopy first;
  fuzz::copy_store(first);
  FUZZ_CHECK(write_user_stage_file("usermap.dat", lock));
  reset_world();
  int32_t lock_again = 0;
  FUZZ_CHECK(read_stage_file("usermap.dat", USER_STAGES, fill, &lock_again));
  FUZZ_CHECK(lock_again == lock);
  FUZZ_CHECK(fuzz::store_equals(first));

  init_rule_tables();
  fuzz::check_every_stage_loads(USER_STAGES);
  return 0;
}
