// Where StageStart gets a stage from: the file of a stage number in the stage folder, read
// and checked whole, so that a file that cannot be used changes nothing.
#pragma once
#include <cstdint>
#include <string>

namespace v2 {

struct LoadedStage {
  int16_t codes[8][10] = {};       // [row 1..8 - 1][column 1..10 - 1]
  int16_t start_x = 0, start_y = 0;  // the start cell, inside columns 0..10 and rows 0..8
};

// The file of stage `number`: "stage" and the number without its sign, ".dat", in `folder`
// (so -3 reads stage3.dat).
std::string stage_file_path(const char* folder, int number);
// StageStart: 1 = `out` holds the stage; 0 = the file is missing, short or malformed, or its
// start lies outside the grid, and `why` holds one line naming the file and the fault.
int read_stage(const char* folder, int number, LoadedStage* out, std::string* why);

}  // namespace v2
