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
