#include "second/window/sound_player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/sound/mixer.h"
#include "platform/sound/wave_file.h"

namespace v2::window {

namespace {

// Why the sound file cannot be opened, as the system says it; empty when it can. Only a plain
// file is opened: a pipe or a device in its place would hold the game on opening it.
std::string sound_file_fault(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (!std::filesystem::is_regular_file(status)) return "not a plain file";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::strerror(errno);
  std::fclose(file);
  return {};
}

}  // namespace

SoundPlayer::SoundPlayer(std::string folder) : folder_(std::move(folder)) {}

SoundPlayer::~SoundPlayer() {
  if (output_ != 1) return;
  for (const Loaded& l : loaded_)
    if (l.buffer >= 0) platform::sound_buffer_release(l.buffer);
  platform::sound_close();
}

void SoundPlayer::play(const char* file_name) {
  if (!file_name) return;
  if (output_ == 0) {
    output_ = platform::sound_open() > 0 ? 1 : -1;
    if (output_ < 0) std::fprintf(stderr, "Vextor2: no sound output; the game plays without sound\n");
  }
  if (output_ != 1) return;
  int buffer = -1;
  bool known = false;
  for (const Loaded& l : loaded_)
    if (l.name == file_name) buffer = l.buffer, known = true;
  if (!known) {
    const std::string path = folder_ + "/" + file_name;
    uint32_t size = 0;
    platform::WaveFormat format;
    std::vector<uint8_t> data;
    std::string why = sound_file_fault(path);
    if (why.empty()) {
      if (platform::read_wave_file(path.c_str(), &size, &format, &data) != 0) why = "not a WAVE file";
      else if (const char* unplayable = platform::unplayable_reason(format, size)) why = unplayable;
      else if ((buffer = platform::sound_buffer_create(format, data.data(), size)) < 0)
        why = "the sound output refused it";
    }
    if (buffer < 0) std::fprintf(stderr, "Vextor2: cannot play the sound %s: %s\n", path.c_str(), why.c_str());
    loaded_.push_back({file_name, buffer});
  }
  if (buffer < 0) return;
  if (playing_ >= 0) platform::sound_buffer_stop(playing_);
  platform::sound_buffer_set_position(buffer, 0);
  platform::sound_buffer_play(buffer, false);
  playing_ = buffer;
}

}  // namespace v2::window
