// The whole factor the window is shown at: "--zoom N" (or "--zoom=N") on the command line,
// else the environment variable VX_ZOOM, else 1. A value outside 1..8 is not used; then
// `complaint` (when given) receives one line naming the first such value and the factor taken,
// and stays empty otherwise.
#pragma once
#include <string>

namespace v2window {

int zoom_from(int argc, char** argv, const char* environment_value, std::string* complaint = nullptr);

}  // namespace v2window
