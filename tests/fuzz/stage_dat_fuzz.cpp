// "data/stage.dat" as the game reads it: the text written from what was read reads to the same
// store, the stage tools read the same stages from the same bytes, and every stage loads.
#include <vector>

#include "stage_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  reset_world();
  read_stage_text(reinterpret_cast<const char*>(data), size, MAX_STAGES, TILE_EMPTY, nullptr);
  fuzz::check_tools_agree(data, size, stages::Format::game, MAX_STAGES);

  static fuzz::StoreCopy first;
  fuzz::copy_store(first);
  static std::vector<char> text(STAGE_TEXT_CAPACITY);
  const size_t length = format_stage_text(stage_store_tables(), MAX_STAGES, nullptr, text.data(), text.size());
  FUZZ_CHECK(length > 0);
  reset_world();
  FUZZ_CHECK(read_stage_text(text.data(), length, MAX_STAGES, TILE_EMPTY, nullptr));
  FUZZ_CHECK(fuzz::store_equals(first));

  // The file on disk reads as the bytes in memory do.
  reset_world();
  read_stage_file(fuzz::write_input("data/stage.dat", data, size), MAX_STAGES, TILE_EMPTY, nullptr);
  FUZZ_CHECK(fuzz::store_equals(first));

  init_rule_tables();
  fuzz::check_every_stage_loads(MAX_STAGES);
  return 0;
}
