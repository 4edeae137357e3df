// Vextor2's stage files: a refused file leaves the record untouched and has a reason to show;
// a read one is written back and reads the same, and reading from a file agrees with reading
// the same bytes from memory.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "stage_file.h"

namespace {
bool same(const v2::StageFile& a, const v2::StageFile& b) {
  return std::memcmp(a.tiles, b.tiles, sizeof a.tiles) == 0 && a.ChX == b.ChX && a.ChY == b.ChY;
}
bool same(const v2::StageFileRefusal& a, const v2::StageFileRefusal& b) {
  return a.fault == b.fault && a.position == b.position && a.value == b.value;
}
v2::StageFile marked() {
  v2::StageFile s;
  for (auto& row : s.tiles)
    for (int16_t& t : row) t = -7;
  s.ChX = s.ChY = -7;
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::session();
  v2::StageFile stage = marked(), from_file = marked();
  v2::StageFileRefusal refusal, file_refusal;
  const int read = v2::read_stage_text(fuzz::as_text(data, size), stage, refusal);
  const int file_read = v2::read_stage_file(fuzz::write_input("stage1.dat", data, size), from_file, file_refusal);
  FUZZ_CHECK(read == file_read && same(stage, from_file) && same(refusal, file_refusal));
  if (!read) {
    FUZZ_CHECK(same(stage, marked()));
    FUZZ_CHECK(refusal.fault != v2::StageFileFault::NONE);
    FUZZ_CHECK(!v2::stage_file_refusal_text(refusal).empty());
    return 0;
  }
  for (int row = 1; row <= v2::STAGE_FILE_ROWS; ++row)
    for (int column = 1; column <= v2::STAGE_FILE_COLUMNS; ++column) {
      const int16_t code = stage.tile(column, row);
      FUZZ_CHECK(code >= 0 && code <= v2::STAGE_FILE_MAX_CODE);
    }
  FUZZ_CHECK(stage.tile(0, 1) == 0 && stage.tile(11, 1) == 0 && stage.tile(1, 9) == 0);
  const std::string text = v2::write_stage_text(stage);
  v2::StageFile again = marked();
  v2::StageFileRefusal again_refusal;
  FUZZ_CHECK(v2::read_stage_text(text, again, again_refusal) && same(again, stage));
  FUZZ_CHECK(v2::write_stage_text(again) == text);
  return 0;
}
