// The number form of the stage files ("data\stage.dat", "usermap.dat"): whitespace-separated
// decimal numbers, read one at a time the way "%d" reads them, and written as lines of text.
// Works on any tables laid out like the stage store, so the tools read and write exactly
// what the programs do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/world/world.h"

constexpr int USER_STAGES = 10;                                     // records in "usermap.dat"
constexpr int STAGE_RECORD_NUMBERS = 5 + INNER_SIZE * INNER_SIZE;   // start x, y, three turns, cells
constexpr size_t STAGE_FILE_LIMIT = size_t{16} << 20;               // bytes read from a file at most
// Bytes the text of MAX_STAGES records and a trailer can take, every number at its widest.
constexpr size_t STAGE_TEXT_CAPACITY = MAX_STAGES * (5 * 12 + 2 + INNER_SIZE * (INNER_SIZE * 12 + 2)) + 128;

// Where stage records go and come from: stage s at index s of every table (1..capacity).
struct StageTables {
  int32_t (*cells)[GRID_SIZE][GRID_SIZE];  // [stage][x][y]
  int32_t* start_x;                        // [stage], relative to the inner area
  int32_t* start_y;
  int32_t (*turns)[3];                     // [stage][C, X, Z]
  int32_t capacity;                        // highest stage index the tables hold
};

// What a read met, for a tool that reports on a file. Optional everywhere.
struct StageReadReport {
  int32_t numbers = 0;             // reads that found a number
  int32_t failed = 0;              // reads that found none (end of text, or something else)
  int32_t first_failed = -1;       // index of the first failed read, -1 when none failed
  size_t failed_at = 0;            // byte offset of what the first failed read stopped at
  int32_t lock_read = 0;           // 1 when the trailer's edit lock was found
  int32_t at_end = 0;              // 1 when the text ended before the reads did
  int32_t saturated = 0;           // numbers found beyond the 32-bit range (each read as its limit)
  size_t* offsets = nullptr;       // if set: byte offset of each read's number (or failure)
  int32_t offset_capacity = 0;     // entries `offsets` holds
};

// A run of bytes or an open file, read one byte at a time up to STAGE_FILE_LIMIT bytes.
struct NumberSource {
  const unsigned char* data = nullptr;  // the bytes, when reading from memory
  size_t size = 0;
  FILE* file = nullptr;                 // the file, when reading from one
  size_t position = 0;                  // bytes consumed so far
  int pushed = -1;                      // a byte given back, -1 when none
  int32_t saturated = 0;                // numbers read beyond the 32-bit range, each as its limit
};

// One "%d": skips white space, takes an optional sign and the digits after it. A number out of
// the 32-bit range saturates at its limit. 1 with `*out` set; 0 at the end or when no digit
// follows, `*out` unchanged. A sign without digits is consumed; anything else that is not a
// number stays unread, so every later read stops there too.
int read_number(NumberSource& source, int32_t* out);
// The same on a file (the save file's reader).
int read_number(FILE* file, int32_t* out);

// Reads `count` records into stages 1..count of `tables` (cut to its capacity), then, when
// `edit_lock` is given, the trailer number into it. Before each record's cells are read, all
// of that stage's 40 x 40 cells are set to `fill`; every number that is not found leaves its
// table entry as it was. 1 when every number was found.
int read_stage_numbers(NumberSource& source, const StageTables& tables, int count, int32_t fill,
                       int32_t* edit_lock, StageReadReport* report);
// The same from a file; 0 with nothing changed when it cannot be opened.
int read_stage_numbers_from_file(const char* name, const StageTables& tables, int count, int32_t fill,
                                 int32_t* edit_lock, StageReadReport* report);

// The text of records 1..count: per stage a line "%d %d %d %d %d" (start x, y, C, X, Z) and 20
// lines of the cells of rows 10..29, columns 10..29, codes separated by one space; then, when
// `edit_lock` is given, the trailer line: the lock, one space and `trailer_text` (bytes as they
// stand, without a line end), or when that is null or empty the sentence
// "このマップは（　　　　）によって作成されました" in code page 932. Lines end with CR LF.
// Returns the bytes written, 0 when `capacity` is too small.
size_t format_stage_text(const StageTables& tables, int count, const int32_t* edit_lock, char* out, size_t capacity,
                         const char* trailer_text = nullptr);
// Writes that text to `name` through replace_file. 1 = written.
int write_stage_numbers_file(const char* name, const StageTables& tables, int count, const int32_t* edit_lock,
                             const char* trailer_text = nullptr);
