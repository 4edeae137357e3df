#include "engine/world/stage_file.h"

StageTables stage_store_tables() {
  return StageTables{world.stage_store, world.stage_start_x, world.stage_start_y, world.stage_turns, MAX_STAGES};
}

int read_stage_file(const char* name, int count, int32_t fill, int32_t* edit_lock) {
  return read_stage_numbers_from_file(name, stage_store_tables(), count, fill, edit_lock, nullptr);
}

int read_stage_text(const char* data, size_t size, int count, int32_t fill, int32_t* edit_lock) {
  NumberSource source;
  source.data = reinterpret_cast<const unsigned char*>(data);
  source.size = data ? size : 0;
  return read_stage_numbers(source, stage_store_tables(), count, fill, edit_lock, nullptr);
}

int write_user_stage_file(const char* name, int32_t edit_lock, const char* trailer_text) {
  return write_stage_numbers_file(name, stage_store_tables(), USER_STAGES, &edit_lock, trailer_text);
}
