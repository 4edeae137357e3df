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
    std::fprintf(stderr, "cannot read %s\n", USER_STAGE_FILE);
    return 0;
  }
  std::fclose(probe);
  // A file that ends early is no failure: what it does not hold keeps its value.
  read_stage_file(USER_STAGE_FILE, EDITOR_STAGES, fill, &editor.edit_lock);
  return 1;
}

// A failure names the file on standard error (the file replacement does that).
int write_user_stages() { return write_user_stage_file(USER_STAGE_FILE, editor.edit_lock); }
