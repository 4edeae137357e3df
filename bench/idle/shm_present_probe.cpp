// The least a changed frame can cost on an X server: a window covering the screen, a shared-
// memory image of its size, and per frame the palette lookup and whole-factor scale of a
// 320 x 240 8-bit frame (the SDL host's own conversion) into the image, put with
// XShmPutImage and waited for until the server says it is done. Every frame differs, one
// every 20 ms, as the game's while the piece walks.
//   shm_present_probe [seconds]   (default 10; prints the frames it showed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/sdl/frame_scale.h"

namespace {

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "no X display with shared memory images\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int sw = DisplayWidth(display, screen), sh = DisplayHeight(display, screen);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // the same with a window manager and without
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, sw, sh, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                  nullptr, &segment, sw, sh);
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "the screen is not 32 bits a pixel\n");
    return 1;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * sh, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  const int completion = XShmGetEventBase(display) + ShmCompletion;

  std::vector<uint8_t> frame(320 * 240);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
  const int factor = sw / 320 < sh / 240 ? sw / 320 : sh / 240;
  const int x0 = (sw - 320 * factor) / 2, y0 = (sh - 240 * factor) / 2;
  uint8_t* at = reinterpret_cast<uint8_t*>(image->data) + static_cast<ptrdiff_t>(y0) * image->bytes_per_line + x0 * 4;

  const int64_t end = monotonic_ns() + int64_t{seconds} * 1'000'000'000;
  int64_t next = monotonic_ns();
  unsigned frames = 0;
  for (; next < end; ++frames) {
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i / 320 + i % 320 + frames);
    frame_scale::scale_rows(frame.data(), 320, 320, 0, 240, colours, factor, at, image->bytes_per_line,
                            frame_scale::best_level());
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, sw, sh, True);
    XFlush(display);
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == completion) break;
    }
    next += 20'000'000;
    const timespec deadline{static_cast<time_t>(next / 1'000'000'000), static_cast<long>(next % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
  }
  std::printf("%u frames in %d s\n", frames, seconds);
  XShmDetach(display, &segment);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
