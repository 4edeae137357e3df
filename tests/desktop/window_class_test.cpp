// The running programs' windows under X: each one's class is the one its menu entry names in
// StartupWMClass, so the desktop shows it under the entry's name and icon. Each program runs
// in a folder of its own (so it writes nowhere shared) until its window appears.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* path;
};
const Program PROGRAMS[] = {{"vextor3", VX_VEXTOR3}, {"zolbrook", VX_ZOLBROOK}, {"Vextor2", VX_VEXTOR2}};

std::string entry_value(const std::string& name, const std::string& key) {
  std::ifstream in(std::string(VX_DESKTOP_ENTRIES) + "/" + name + ".desktop");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

long window_pid(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == 0) return -1;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1 && format == 32)
    pid = long(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// The class hint ("name/class") of a window of process `pid` under `window`, "" if none.
std::string class_of_process(Display* display, Window window, pid_t pid) {
  if (window_pid(display, window) == pid) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
      std::string found =
          std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
      XFree(hint.res_name);
      XFree(hint.res_class);
      return found;
    }
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::string found;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found.empty(); ++i) found = class_of_process(display, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

TEST(WindowClass, EveryProgramsWindowHasTheClassItsMenuEntryNames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Started by its own name, and by another (a link or a copy a user named otherwise): the
  // class is the entry's either way.
  for (const auto& [name, path] : PROGRAMS)
    for (const std::string& started_as : {std::string(name), std::string("my-game")}) {
      SCOPED_TRACE(std::string(name) + " started as " + started_as);
      const std::string wanted = entry_value(name, "StartupWMClass");
      ASSERT_FALSE(wanted.empty());
      const fs::path folder = fs::temp_directory_path() / ("vx_window_class_" + std::to_string(getpid()) + "_" + name);
      fs::create_directories(folder);
      fs::copy_file(path, folder / started_as, fs::copy_options::overwrite_existing);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("VX_WINDOWED", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEO_X11_WMCLASS");
        unsetenv("QT_QPA_PLATFORM");
        const std::string program = "./" + started_as;
        execl(program.c_str(), started_as.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      std::string found;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (found.empty() && std::chrono::steady_clock::now() < deadline && waitpid(child, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = class_of_process(display, DefaultRootWindow(display), child);
      }
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      fs::remove_all(folder);
      // Both parts: some desktops match the instance name, others the class.
      EXPECT_EQ(found, wanted + "/" + wanted);
    }
  XCloseDisplay(display);
}

}  // namespace
