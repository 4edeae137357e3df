#include "engine/audio/audio.h"
#include "platform/files.h"

const char* program_directory() {
  static char buffer[256];
  return platform::program_folder(buffer, sizeof buffer);
}
