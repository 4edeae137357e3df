// Reading a RIFF WAVE file into its format and sample data, for the mixer's buffers.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound/mixer.h"

namespace platform {

// Sound loaders: the format and sample data of the WAVE file `path` (engine spelling).
// 0 = read (`size` = data bytes), 1 = not a readable WAVE file (`size` = 0, both emptied).
// `cut_short` (when given) is set when the samples end before their chunk says: what is there
// is read.
int read_wave_file(const char* path, uint32_t* size, WaveFormat* format, std::vector<uint8_t>* data,
                   bool* cut_short = nullptr);

}  // namespace platform
