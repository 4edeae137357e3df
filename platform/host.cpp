#include "platform/host.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Host* current = nullptr;
}

void set_host(Host* h) { current = h; }

Host& host() {
  if (!current) {
    std::fputs("no host was set before the engine started\n", stderr);
    std::abort();
  }
  return *current;
}

}  // namespace platform
