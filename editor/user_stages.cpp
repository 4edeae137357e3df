#include <cstdio>

#include "editor/editor.h"
#include "engine/world/stage_file.h"
#include "platform/files.h"

namespace {
const char* const USER_STAGE_FILE = "usermap.dat";
}  // namespace

int read_user_stages(int32_t fill) {
  FILE* probe = platform::open_file(USER_STAGE_FILE, "rt");
  if (!probe) {
    std::fprintf(stderr, "%s: cannot be read\n", USER_STAGE_FILE);
    return 0;
  }
  std::fclose(probe);
  // A file that ends early is no failure: what it does not hold keeps its value.
  read_stage_file(USER_STAGE_FILE, EDITOR_STAGES, fill, &editor.edit_lock);
  return 1;
}

int write_user_stages() {
  if (write_user_stage_file(USER_STAGE_FILE, editor.edit_lock)) return 1;
  std::fprintf(stderr, "%s: could not be saved\n", USER_STAGE_FILE);
  return 0;
}
