// The window tests' main: one application object for the process, Qt's platform from the
// environment (offscreen for most tests, the X server for the XServer ones).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "second/window/zoom.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const char* platform_name = std::getenv("QT_QPA_PLATFORM");
  const bool x_server = platform_name && std::strcmp(platform_name, "xcb") == 0;
  // Offscreen unless the X server is asked for and there; the XServer tests skip without it.
  if (!platform_name || (x_server && !std::getenv("DISPLAY"))) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // As the program does: the Scale tests run with fractional desktop scales in the environment.
  v2::window::round_desktop_scale();
  QApplication app(argc, argv);
  platform::HeadlessHost host;  // sound output rendered to memory
  platform::set_host(&host);
  return RUN_ALL_TESTS();
}
