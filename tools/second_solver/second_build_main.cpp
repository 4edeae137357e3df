// second-build: turns the stage source into stage1.dat ... stageN.dat in a folder.
#include <cstdio>
#include <string>

#include "second_limits.h"
#include "second_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: second-build SOURCE FOLDER\n"
                         "Writes one stage file per stage of SOURCE (it must hold %d) into FOLDER.\n",
                 second::SHIPPED_STAGES);
    return 2;
  }
  std::vector<second::SourceStage> stages;
  std::vector<std::string> errors;
  bool ok = second::read_source_file(argv[1], stages, errors);
  if (ok && int(stages.size()) != second::SHIPPED_STAGES) {
    errors.push_back(std::string(argv[1]) + ": " + std::to_string(stages.size()) + " stages, not " +
                     std::to_string(second::SHIPPED_STAGES));
    ok = false;
  }
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!ok) return 1;
  for (size_t n = 0; n < stages.size(); ++n) {
    std::string error;
    if (!v2::write_stage_file(v2::stage_file_path(argv[2], int(n + 1)), stages[n].file, &error)) {
      std::fprintf(stderr, "second-build: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
