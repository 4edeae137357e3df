// The stage-file reader and writer: names, the number form, every refusal with its place.
#include "stage_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using v2::StageFile;
using v2::StageFileFault;
using v2::StageFileRefusal;

// 80 codes (0..6 cycling) and the start cell, separated as `sep` says.
std::string numbers(const char* sep, int count = v2::STAGE_FILE_NUMBERS) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += sep;
    s += std::to_string(i < v2::STAGE_FILE_CODES ? i % 7 : i - 75);
  }
  return s;
}

TEST(SecondStageFile, NameDropsTheSignPosition) {
  const std::pair<int, const char*> cases[] = {
      {1, "stage1.dat"}, {30, "stage30.dat"}, {-4, "stage4.dat"}, {0, "stage0.dat"},
      {-32768, "stage32768.dat"}, {32767, "stage32767.dat"}};
  for (auto [stage, name] : cases) EXPECT_EQ(v2::stage_file_name(stage), name) << stage;
  EXPECT_EQ(v2::stage_file_path("/x/y", 3), "/x/y/stage3.dat");
  EXPECT_EQ(v2::stage_file_path("/x/y/", 3), "/x/y/stage3.dat");
  EXPECT_EQ(v2::stage_file_path("", 3), "stage3.dat");
}

TEST(SecondStageFile, ReadsAnyLayoutOfSeparators) {
  for (const char* sep : {",", " ", "\n", " , ", "\r\n", "\t,\n  "}) {
    StageFile s;
    StageFileRefusal r;
    ASSERT_EQ(v2::read_stage_text(numbers(sep) + "\n", s, r), 1) << v2::stage_file_refusal_text(r);
    EXPECT_EQ(s.tile(1, 1), 0);
    EXPECT_EQ(s.tile(2, 1), 1);
    EXPECT_EQ(s.tile(10, 8), 79 % 7);
    EXPECT_EQ(s.tile(4, 2), 13 % 7);
    EXPECT_EQ(s.ChX, 5);
    EXPECT_EQ(s.ChY, 6);
  }
  // Outside the loaded area every cell reads as never loaded.
  StageFile s;
  EXPECT_EQ(s.tile(0, 3), 0);
  EXPECT_EQ(s.tile(11, 3), 0);
  EXPECT_EQ(s.tile(3, 9), 0);
  // Whatever follows the 82nd number is never looked at.
  StageFileRefusal r;
  EXPECT_EQ(v2::read_stage_text(numbers(",") + ",junk 99999", s, r), 1);
  EXPECT_EQ(v2::read_stage_text(numbers(",") + "junk", s, r), 0) << "no separator after the last";
}

TEST(SecondStageFile, RefusesWithReasonAndPlace) {
  auto with = [](int position, const std::string& field) {
    std::string s;
    for (int i = 1; i <= v2::STAGE_FILE_NUMBERS; ++i) {
      if (i > 1) s += ",";
      s += i == position ? field : "1";
    }
    return s;
  };
  struct Case {
    std::string text;
    StageFileFault fault;
    int position;
    const char* message;
  } cases[] = {
      {"", StageFileFault::SHORT, 0, "short: 0 of 82 numbers"},
      {numbers(",", 81), StageFileFault::SHORT, 81, "short: 81 of 82 numbers"},
      {numbers(",", 40) + ",", StageFileFault::SHORT, 40, nullptr},
      {with(17, "9"), StageFileFault::BAD_CODE, 17, "number 17 (row 2, column 7): code 9 is outside 0..6"},
      {with(80, "-1"), StageFileFault::BAD_CODE, 80, "number 80 (row 8, column 10): code -1 is outside 0..6"},
      {with(81, "32768"), StageFileFault::OUT_OF_16_BITS, 81, "number 81 (ChX): outside -32768..32767"},
      {with(82, "-32769"), StageFileFault::OUT_OF_16_BITS, 82, nullptr},
      {with(3, "99999999999999999999"), StageFileFault::OUT_OF_16_BITS, 3, nullptr},
      {with(5, "x"), StageFileFault::NOT_A_NUMBER, 5, "number 5 (row 1, column 5): not a whole number"},
      {with(5, "1.5"), StageFileFault::NOT_A_NUMBER, 5, nullptr},
      {with(5, "2a"), StageFileFault::NOT_A_NUMBER, 5, nullptr},
      {with(5, "-"), StageFileFault::NOT_A_NUMBER, 5, nullptr},
      {with(5, ""), StageFileFault::NOT_A_NUMBER, 5, nullptr},  // two commas: an empty field
      {"\xEF\xBB\xBF" + numbers(","), StageFileFault::NOT_A_NUMBER, 1, nullptr},
  };
  for (const Case& c : cases) {
    StageFile s;
    s.ChX = 77;
    StageFileRefusal r;
    EXPECT_EQ(v2::read_stage_text(c.text, s, r), 0) << c.text;
    EXPECT_EQ(r.fault, c.fault) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
    if (c.message) {
      EXPECT_EQ(v2::stage_file_refusal_text(r), c.message);
    }
    EXPECT_EQ(s.ChX, 77) << "a refused file leaves the record as it was";
  }
  // A huge file is refused at the reader's limit, wherever the padding is.
  {
    StageFile s;
    StageFileRefusal r;
    const std::string padding(v2::STAGE_FILE_MAX_BYTES, ' ');
    EXPECT_EQ(v2::read_stage_text(padding + numbers(","), s, r), 0);
    EXPECT_EQ(r.fault, StageFileFault::TOO_LONG);
    EXPECT_EQ(r.position, 0);
    std::string last_apart = numbers(",", 81) + padding + "6";
    EXPECT_EQ(v2::read_stage_text(last_apart, s, r), 0);
    EXPECT_EQ(r.fault, StageFileFault::TOO_LONG);
    EXPECT_EQ(r.position, 81);
    EXPECT_EQ(v2::stage_file_refusal_text(r), "more than 16 MiB before its 82 numbers (81 read)");
    EXPECT_EQ(v2::read_stage_text(std::string(60000, '\n') + numbers(","), s, r), 1);
    EXPECT_EQ(v2::read_stage_text(numbers(",", 81) + std::string(100 << 10, ' ') + "6", s, r), 1);
  }
  // Signed fields are numbers: the start cell may be anything in 16 bits.
  StageFile s;
  StageFileRefusal r;
  ASSERT_EQ(v2::read_stage_text(with(81, "-32768") , s, r), 1);
  EXPECT_EQ(s.ChX, -32768);
  ASSERT_EQ(v2::read_stage_text(with(1, "+0"), s, r), 1);
}

TEST(SecondStageFile, FilesRoundTripAndFailuresAreNamed) {
  auto dir = std::filesystem::temp_directory_path() / ("v2_stage_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  StageFile written;
  for (int row = 0; row < v2::STAGE_FILE_ROWS; ++row)
    for (int column = 0; column < v2::STAGE_FILE_COLUMNS; ++column)
      written.tiles[row][column] = static_cast<int16_t>((row * 3 + column) % 7);
  written.ChX = 4;
  written.ChY = 7;
  std::string path = v2::stage_file_path(dir.string(), 12);
  std::string error;
  ASSERT_EQ(v2::write_stage_file(path, written, &error), 1) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  StageFile read;
  StageFileRefusal r;
  ASSERT_EQ(v2::read_stage_file(path, read, r), 1) << v2::stage_file_refusal_text(r);
  EXPECT_EQ(v2::write_stage_text(read), v2::write_stage_text(written));
  EXPECT_EQ(read.tile(10, 8), written.tiles[7][9]);

  // Missing file, a folder in its place, and a write into a missing folder.
  EXPECT_EQ(v2::read_stage_file((dir / "stage99.dat").string(), read, r), 0);
  EXPECT_EQ(r.fault, StageFileFault::UNREADABLE);
  EXPECT_NE(v2::stage_file_refusal_text(r).find("cannot be read"), std::string::npos);
  EXPECT_EQ(v2::read_stage_file(dir.string(), read, r), 0);
  EXPECT_EQ(r.fault, StageFileFault::UNREADABLE);
  EXPECT_EQ(v2::write_stage_file((dir / "no" / "stage1.dat").string(), written, &error), 0);
  EXPECT_NE(error.find("stage1.dat"), std::string::npos);

  // A short file on disk is refused with its count, and the record is kept.
  { std::ofstream(path) << "1 1 1\n"; }
  EXPECT_EQ(v2::read_stage_file(path, read, r), 0);
  EXPECT_EQ(r.fault, StageFileFault::SHORT);
  EXPECT_EQ(r.position, 3);
  EXPECT_EQ(read.ChX, 4);
  std::filesystem::remove_all(dir);
}

}  // namespace
