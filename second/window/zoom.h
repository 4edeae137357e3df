// The whole factor the window is shown at: "--zoom N" (or "--zoom=N") on the command line,
// else the environment variable VX_ZOOM, else 1. Anything else than 1..8 is ignored.
#pragma once

namespace v2window {

int zoom_from(int argc, char** argv, const char* environment_value);

}  // namespace v2window
