// Reading RIFF files chunk by chunk. Chunk sizes are never trusted: a chunk ends no later than
// its parent and the file, so nothing read through here goes past the bytes that exist.
#pragma once
#include <cstdint>
#include <cstdio>

namespace platform {

// The four characters of a chunk id as they sit in the file, first in the low byte.
constexpr uint32_t riff_id(const char (&name)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) | static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

struct RiffFile {
  FILE* file = nullptr;
  uint64_t length = 0;    // bytes in the file
  uint64_t position = 0;  // the next byte read
};

struct RiffChunk {
  uint32_t id = 0;
  uint32_t declared_size = 0;  // as the header says
  uint32_t size = 0;           // data bytes that are really there (see riff_descend)
  uint32_t form_type = 0;      // "RIFF" and "LIST" chunks: the four characters after the header
  uint64_t data_offset = 0;    // file offset of the chunk's data (the form type, for a form)
};

// Opens `name` (engine spelling) for reading. 1, or 0 when it cannot be opened.
int riff_open(RiffFile* riff, const char* name);
// Closes the file; safe to call twice.
void riff_close(RiffFile* riff);
// Reads the chunk header at the current position inside `parent` (null: the whole file); with
// `find_id` non-zero, skips whole chunks (and their pad bytes) until one has that id. Leaves
// the position at the chunk's data, after the form type of a "RIFF" or "LIST". A size beyond
// the parent is cut to the parent; a form's size of 0 or 0xFFFFFFFF (left so by streaming
// writers) reaches to the parent's end. 1 = found, 0 = no such chunk or a short header.
int riff_descend(RiffFile* riff, RiffChunk* chunk, const RiffChunk* parent, uint32_t find_id);
// Moves to just past the chunk and its pad byte. 1, or 0 when that is past the file's end.
int riff_ascend(RiffFile* riff, const RiffChunk* chunk);
// Moves to `offset` in the file (at most its length). 1, or 0 beyond the end.
int riff_seek(RiffFile* riff, uint64_t offset);
// Reads up to `bytes` from the current position. Returns the bytes read.
uint32_t riff_read(RiffFile* riff, void* out, uint32_t bytes);

}  // namespace platform
