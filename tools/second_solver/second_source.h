// The editable form of Vextor2's stages: a picture of each stage with its title, its
// idea and the kind of idea it belongs to.
//
//   stage Walk and fall        title
//   idea step off the ledge    what the stage teaches
//   kind walk                  the family of ideas (walk, flip, spikes, swap, stars, mix)
//   ##########                 8 rows of 10 cells, columns 1..10 of rows 1..8
//   ...
// Cells: . empty  # wall  ^ spikes up (2)  v spikes down (3)  x spikes both ways (4)
//        Y yellow star (5)  * green star (6)  @ the start (an empty cell)
// Lines starting with ';' and blank lines between stages are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage_file.h"

namespace second {

struct SourceStage {
  std::string title, idea, kind;
  v2::StageFile file;
  int line = 0;  // line of the "stage" line
};

// Every problem goes to `errors` as "NAME:LINE: message". Returns true when none was found.
bool read_source(std::string_view text, std::string_view name, std::vector<SourceStage>& out,
                 std::vector<std::string>& errors);
bool read_source_file(const std::string& path, std::vector<SourceStage>& out, std::vector<std::string>& errors);

// The picture character of a code ('?' for none).
char source_char(int code);

}  // namespace second
