#include "platform/sound/riff.h"

#include "platform/files.h"

namespace platform {

namespace {
uint32_t little_32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

int riff_open(RiffFile* riff, const char* name) {
  *riff = RiffFile{};
  riff->file = open_file(name, "rb");
  if (!riff->file) return 0;
  if (std::fseek(riff->file, 0, SEEK_END) != 0) {
    riff_close(riff);
    return 0;
  }
  long length = std::ftell(riff->file);
  if (length < 0 || std::fseek(riff->file, 0, SEEK_SET) != 0) {
    riff_close(riff);
    return 0;
  }
  riff->length = static_cast<uint64_t>(length);
  return 1;
}

void riff_close(RiffFile* riff) {
  if (riff->file) std::fclose(riff->file);
  *riff = RiffFile{};
}

int riff_seek(RiffFile* riff, uint64_t offset) {
  if (!riff->file || offset > riff->length) return 0;
  if (std::fseek(riff->file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  riff->position = offset;
  return 1;
}

uint32_t riff_read(RiffFile* riff, void* out, uint32_t bytes) {
  if (!riff->file || bytes == 0) return 0;
  size_t got = std::fread(out, 1, bytes, riff->file);
  riff->position += got;
  return static_cast<uint32_t>(got);
}

int riff_descend(RiffFile* riff, RiffChunk* chunk, const RiffChunk* parent, uint32_t find_id) {
  if (!riff->file) return 0;
  uint64_t end = parent ? parent->data_offset + parent->size : riff->length;
  if (end > riff->length) end = riff->length;
  for (;;) {
    const uint64_t at = riff->position;
    uint8_t header[8];
    if (at + 8 > end || riff_read(riff, header, 8) != 8) return 0;
    RiffChunk c;
    c.id = little_32(header);
    c.declared_size = little_32(header + 4);
    c.data_offset = at + 8;
    const uint64_t room = end - c.data_offset;
    const bool form = c.id == riff_id("RIFF") || c.id == riff_id("LIST");
    uint64_t size = c.declared_size;
    if (form && (size == 0 || size == 0xFFFFFFFFu)) size = room;
    c.size = static_cast<uint32_t>(size < room ? size : room);
    if (!find_id || c.id == find_id) {
      if (form) {
        uint8_t type[4];
        if (c.size < 4 || riff_read(riff, type, 4) != 4) return 0;
        c.form_type = little_32(type);
      }
      *chunk = c;
      return 1;
    }
    const uint64_t next = c.data_offset + c.size + (c.size & 1);
    if (next >= end || !riff_seek(riff, next)) return 0;
  }
}

int riff_ascend(RiffFile* riff, const RiffChunk* chunk) {
  uint64_t next = chunk->data_offset + chunk->size + (chunk->size & 1);
  if (next > riff->length) next = riff->length;  // a missing pad byte at the very end
  return riff_seek(riff, next);
}

}  // namespace platform
