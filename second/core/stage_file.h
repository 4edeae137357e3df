// The stage files stage1.dat ... stage30.dat: 82 whole numbers read in sequence (separated
// by commas, blanks or line breaks, the line layout does not matter): 80 tile codes, row 1
// to 8 and within a row column 1 to 10, then the start cell ChX, ChY.
// The one reader of that form, used by the game and by the tools; plain data, no drawing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace v2 {

constexpr int STAGE_FILE_COLUMNS = 10;  // columns 1..10 are loaded
constexpr int STAGE_FILE_ROWS = 8;      // rows 1..8 are loaded
constexpr int STAGE_FILE_CODES = STAGE_FILE_COLUMNS * STAGE_FILE_ROWS;
constexpr int STAGE_FILE_NUMBERS = STAGE_FILE_CODES + 2;  // the codes, then ChX and ChY
constexpr int STAGE_FILE_MAX_CODE = 6;
// Read before the 82nd number, at most: the limit of the other games' stage readers, so a file
// one of them takes is taken here too.
constexpr long STAGE_FILE_MAX_BYTES = 16L << 20;

struct StageFile {
  int16_t tiles[STAGE_FILE_ROWS][STAGE_FILE_COLUMNS] = {};  // [row - 1][column - 1], codes 0..6
  int16_t ChX = 0, ChY = 0;                                 // start cell as written (not checked)

  // Code of cell (column 1..10, row 1..8); 0 outside that range, as the unloaded cells are.
  int16_t tile(int column, int row) const;
};

enum class StageFileFault {
  NONE,
  UNREADABLE,      // missing or cannot be opened/read
  SHORT,           // fewer than 82 numbers
  NOT_A_NUMBER,    // a field that is not an optionally signed run of digits
  OUT_OF_16_BITS,  // a number outside -32768..32767
  BAD_CODE,        // one of the 80 codes outside 0..6
  TOO_LONG,        // the 82 numbers do not end within STAGE_FILE_MAX_BYTES
};

struct StageFileRefusal {
  StageFileFault fault = StageFileFault::NONE;
  int position = 0;   // 1-based position of the number at fault; SHORT, TOO_LONG: numbers read
  int32_t value = 0;  // BAD_CODE: the code read; UNREADABLE: errno when known
};

// "stage" N ".dat" where N is the stage number's decimal text without its sign position,
// so stage -4 reads the file of stage 4.
std::string stage_file_name(int stage);
// folder + "/" + stage_file_name(stage); an empty folder gives the bare name.
std::string stage_file_path(std::string_view folder, int stage);

// 1 = the whole record was read into `out`; 0 = refused: `out` is untouched and
// `refusal` says why. Anything after the 82nd number is not read.
int read_stage_text(std::string_view text, StageFile& out, StageFileRefusal& refusal);
int read_stage_file(const std::string& path, StageFile& out, StageFileRefusal& refusal);

// One plain line for the user: "number 17 (row 2, column 7): code 9 is outside 0..6".
std::string stage_file_refusal_text(const StageFileRefusal& refusal);

// The same form, one row of codes per line and the start cell on the last line.
std::string write_stage_text(const StageFile& stage);
// Writes beside `path` and renames over it, so a failed write never loses the old file.
// 1 = written; 0 = failed, `error` says why.
int write_stage_file(const std::string& path, const StageFile& stage, std::string* error);

}  // namespace v2
