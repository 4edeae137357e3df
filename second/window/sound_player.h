// The game's sounds through the project's mixer and the host's audio output: each file is
// read once on its first play; a new sound cuts the one playing. Failures are silent to the
// game, and each file that cannot be read is named once on standard error.
#pragma once
#include <string>
#include <vector>

namespace v2::window {

class SoundPlayer {
 public:
  // `folder`: where the sound files are, without a trailing slash. The output opens on the
  // first play (no device: nothing plays, the game goes on).
  explicit SoundPlayer(std::string folder);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Turn, death, stars: starts `file_name` from its beginning and returns at once.
  void play(const char* file_name);

  // Tests: the mixer buffer of the sound playing last, -1 for none.
  int playing_buffer() const { return playing_; }

 private:
  struct Loaded {
    std::string name;
    int buffer;  // -1: the file could not be read or taken
  };
  std::string folder_;
  std::vector<Loaded> loaded_;
  int output_ = 0;  // 1 open, -1 no device, 0 not tried yet
  int playing_ = -1;
};

}  // namespace v2::window
