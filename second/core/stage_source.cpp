#include "second/core/stage_source.h"

#include <cstdlib>

namespace v2 {

std::string stage_file_path(const char* folder, int number) {
  return std::string(folder) + "/stage" + std::to_string(std::abs(number)) + ".dat";
}

int read_stage(const char* folder, int number, LoadedStage* out, std::string* why) {
  const std::string path = stage_file_path(folder, number);
  *why = path + ": the stage file reader is not built in yet";
  return 0;
}

}  // namespace v2
