// Vextor2: the window on the SDL host's sound output, reading its files from its folder or,
// installed, from its data folder.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/command_line.h"
#include "platform/host.h"
#include "platform/places.h"
#include "platform/sdl/sdl_host.h"
#include "second/window/main_window.h"
#include "second/window/zoom.h"

namespace {

const platform::ProgramAbout ABOUT = {
    "Vextor2", "[--zoom N] [--help | --version]",
    "The second game: walk, flip the fall between down and up, take every star. 30 stages.",
    "\n"
    "  --zoom N          show the window N times larger (1 to 8); VX_ZOOM=N does the same\n"
    "\n"
    "Keys:\n"
    "  Right, Left       walk\n"
    "  Shift             flip the fall direction\n"
    "  Up, Down          flip, while falling down, while falling up\n"
    "  Q                 give up: the stage starts again\n"
    "Start a game from the Game menu. Qt's own options (such as -platform) are taken as well.\n"
    "The manual page Vextor2(6) has the files.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = platform::answer_help_or_version(argc, argv, ABOUT); answered >= 0) return answered;
  // Pixel art is shown at whole factors: a desktop scale of 1.5 becomes 2, never a blur.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // The window's application id and X class: the desktop matches them to the menu entry and
  // its icon, also when the program was started through a link or copy of another name (a
  // -name option or RESOURCE_NAME of the user's still wins for the instance part).
  QGuiApplication::setDesktopFileName(ABOUT.name);
  QCoreApplication::setApplicationName(ABOUT.name);
  setenv("RESOURCE_NAME", ABOUT.name, 0);
  v2::window::round_desktop_scale();
  QApplication app(argc, argv);
  std::string complaint;
  const int zoom = v2::window::zoom_from(argc, argv, std::getenv("VX_ZOOM"), &complaint);
  if (!complaint.empty()) std::fprintf(stderr, "Vextor2: %s\n", complaint.c_str());
  // SDL's audio would take over SIGINT and SIGTERM and turn them into quit events that only an
  // SDL event loop reads: with Qt's loop, Ctrl+C, kill and a session's end would do nothing.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  auto host = make_sdl_host();  // only its audio output is used
  platform::set_host(host.get());
  int result = 0;
  {
    // Installed, the files are in the data folder; in a ready folder, beside the program.
    const std::string installed = platform::installed_data_folder("vextor2", "stage1.dat", nullptr);
    const QString folder =
        installed.empty() ? QCoreApplication::applicationDirPath() : QString::fromStdString(installed);
    v2::window::MainWindow window(folder, zoom);
    window.show();
    result = app.exec();
  }
  return result;
}
