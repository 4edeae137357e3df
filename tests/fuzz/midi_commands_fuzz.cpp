// Command strings of the MIDI device, one a line, with replies of every size: a command ends
// with one of its codes, and a reply always ends inside the room it was given. A small piece
// ("tune.mid") sits in the folder so that commands reach an open device too.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "fuzz_support.h"
#include "platform/sound/midi_commands.h"

namespace {
// One note of a quarter, at 96 ticks a quarter.
const uint8_t tune[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                        0,   0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0x00, 0};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session& s = fuzz::session();
  static const bool ready = (fuzz::write_input("tune.mid", tune, sizeof tune), init_sound());
  FUZZ_CHECK(ready);
  const std::string input(fuzz::as_text(data, size));
  size_t at = 0;
  int line = 0;
  while (at <= input.size() && line < 16) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string command = input.substr(at, end - at);
    at = end + 1;
    // Exactly the room given (none for every fourth line), so a write past it is caught.
    const int room = line % 4 == 3 ? 0 : 1 + static_cast<int>(command.size() % 24);
    std::vector<char> reply(room ? room : 1, 'x');
    const int code = platform::midi_command(command.c_str(), room ? reply.data() : nullptr, room, 0);
    FUZZ_CHECK(code >= 0 && code <= platform::MIDI_ERROR_NAME_IN_USE);
    if (room) FUZZ_CHECK(std::find(reply.begin(), reply.end(), '\0') != reply.end());
    s.host.render_audio(nullptr, 0);
    platform::midi_poll();
    ++line;
  }
  platform::midi_reset();
  return 0;
}
