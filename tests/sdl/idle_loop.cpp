// Paced frame loop on the SDL host, for measuring processor use:
//   sdl_idle_loop [seconds] [spin | still]
// Presents a frame each pass and waits 20 ms from the previous pass's start, as the shell
// does; "spin" busy-waits on the clock instead of calling the host's wait, "still" presents
// nothing (the cost of the pacing alone).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/sdl_host.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const bool spin = argc > 2 && std::strcmp(argv[2], "spin") == 0;
  const bool still = argc > 2 && std::strcmp(argv[2], "still") == 0;
  auto host = make_sdl_host();
  platform::set_host(host.get());
  if (!host->open_window("idle loop")) return 1;
  std::vector<uint8_t> frame(320 * 240);
  platform::PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  const uint32_t end = host->now_ms() + static_cast<uint32_t>(seconds) * 1000;
  uint32_t last_start = host->now_ms();
  unsigned passes = 0;
  while (static_cast<int32_t>(end - host->now_ms()) > 0) {
    const uint32_t start = host->now_ms();
    frame[passes % frame.size()] = static_cast<uint8_t>(passes);
    if (!still) host->present(frame.data(), 320, 320, 240, palette);
    if (spin) {
      while (host->now_ms() - last_start < 20) {
      }
    } else {
      host->wait_until_ms(last_start + 20);
    }
    last_start = start;
    platform::Message m;
    while (platform::peek_message(&m)) platform::get_message(&m);
    ++passes;
  }
  std::printf("%u passes in %d s\n", passes, seconds);
  return 0;
}
