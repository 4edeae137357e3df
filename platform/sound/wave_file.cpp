#include "platform/sound/wave_file.h"

#include "platform/sound/riff.h"

namespace platform {

namespace {
uint16_t little_16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t little_32(const uint8_t* p) { return little_16(p) | static_cast<uint32_t>(little_16(p + 2)) << 16; }
}  // namespace

int read_wave_file(const char* path, uint32_t* size, platform::WaveFormat* format, std::vector<uint8_t>* data,
                   bool* cut_short) {
  if (cut_short) *cut_short = false;
  *size = 0;
  *format = WaveFormat{};
  data->clear();
  RiffFile file;
  if (!riff_open(&file, path)) return 1;
  bool ok = false;
  RiffChunk riff, fmt, samples;
  uint8_t pcm[16], extra_size[2];
  if (riff_descend(&file, &riff, nullptr, 0) && riff.id == riff_id("RIFF") && riff.form_type == riff_id("WAVE") &&
      riff_descend(&file, &fmt, &riff, riff_id("fmt ")) && fmt.size >= 16 && riff_read(&file, pcm, 16) == 16) {
    format->format_tag = little_16(pcm);
    format->channels = little_16(pcm + 2);
    format->samples_per_sec = little_32(pcm + 4);
    format->avg_bytes_per_sec = little_32(pcm + 8);
    format->block_align = little_16(pcm + 12);
    format->bits_per_sample = little_16(pcm + 14);
    ok = true;
    // Only a non-PCM format has an extra size; its bytes are taken as far as the chunk holds them.
    if (format->format_tag != WAVE_FORMAT_PCM && fmt.size >= 18) {
      ok = riff_read(&file, extra_size, 2) == 2;
      const uint32_t room = fmt.size - 18;
      const uint32_t wanted = ok ? little_16(extra_size) : 0;
      format->extra.resize(wanted < room ? wanted : room);
      ok = ok && riff_read(&file, format->extra.data(), static_cast<uint32_t>(format->extra.size())) ==
                     format->extra.size();
      format->extra_size = static_cast<uint16_t>(format->extra.size());
    }
  }
  // "data" is looked for from the start of the form, wherever "fmt " was.
  ok = ok && riff_seek(&file, riff.data_offset + 4) && riff_descend(&file, &samples, &riff, riff_id("data"));
  if (ok) {
    uint32_t bytes = samples.size;
    // A size left 0 or unknown by a streaming writer: the samples run to the form's end.
    if (samples.declared_size == 0 || samples.declared_size == 0xFFFFFFFFu)
      bytes = static_cast<uint32_t>(riff.data_offset + riff.size - samples.data_offset);
    else if (cut_short) *cut_short = samples.declared_size > samples.size;  // the file ends first
    data->resize(bytes);
    ok = riff_read(&file, data->data(), bytes) == bytes;
  }
  riff_close(&file);
  if (!ok) {
    if (cut_short) *cut_short = false;
    *format = WaveFormat{};
    std::vector<uint8_t>().swap(*data);
    return 1;
  }
  *size = static_cast<uint32_t>(data->size());
  return 0;
}

}  // namespace platform
