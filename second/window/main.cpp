// Vextor2: the window on the SDL host's sound output, started from its folder.
#include <QApplication>
#include <cstdlib>

#include "platform/host.h"
#include "platform/sdl/sdl_host.h"
#include "second/window/main_window.h"
#include "second/window/zoom.h"

int main(int argc, char** argv) {
  // Pixel art is shown at whole factors: a desktop scale of 1.5 becomes 2, never a blur.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  const int zoom = v2window::zoom_from(argc, argv, std::getenv("VX_ZOOM"));
  // SDL's audio would take over SIGINT and SIGTERM and turn them into quit events that only an
  // SDL event loop reads: with Qt's loop, Ctrl+C, kill and a session's end would do nothing.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  auto host = make_sdl_host();  // only its audio output is used
  platform::set_host(host.get());
  int result = 0;
  {
    v2window::MainWindow window(QCoreApplication::applicationDirPath(), zoom);
    window.show();
    result = app.exec();
  }
  return result;
}
