// The whole factor the window is shown at: "--zoom N" (or "--zoom=N") on the command line,
// else the environment variable VX_ZOOM, else 1. A value outside 1..8 is not used; then
// `complaint` (when given) receives one line naming the first such value and the factor taken,
// and stays empty otherwise.
#pragma once
#include <string>

namespace v2::window {

int zoom_from(int argc, char** argv, const char* environment_value, std::string* complaint = nullptr);

// A desktop scale as Qt reads it from QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS ("1.5",
// "2;1.25", "DP-1=1.5;HDMI-1=1"), each factor rounded half up to a whole one of at least 1;
// anything that is no number stays as it was.
std::string whole_scale_factors(const std::string& factors);
// Before the application starts: the desktop's scale factors in the environment become whole,
// and the screens' own are rounded too, so that every pixel of the game is a whole square of
// screen pixels.
void round_desktop_scale();

}  // namespace v2::window
