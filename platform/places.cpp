#include "platform/places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

#ifndef VX_GAMEDATA_FROM_GAMES
#define VX_GAMEDATA_FROM_GAMES "../share/games"
#endif

namespace platform {

namespace {

enum PlayerFolder { PLAYER_DATA, PLAYER_CACHE, PLAYER_STATE, PLAYER_FOLDERS };

struct Places {
  std::string data_folder;                     // installed: the folder the program reads from; "" = not installed
  std::string player_folders[PLAYER_FOLDERS];  // installed: where each kind of written file goes; "" = no home
  std::string unmade_folder;                   // the last write's player folder when it could not be made, with why
};
Places places;

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool has_entry(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool holds(const std::string& folder, const char* file, const char* subfolder) {
  struct stat st;
  if (file && ::stat((folder + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  return subfolder && is_folder(folder + "/" + subfolder);
}

// The program's own folder without a trailing separator ("" when unknown).
std::string own_folder() {
  char folder[PATH_MAX + 2], path[PATH_MAX + 2];
  program_folder(folder, sizeof folder);
  native_path(folder, path, sizeof path);
  std::string s = path;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s == "." ? std::string() : s;
}

// $XDG_..._HOME when it is an absolute path (the only kind the convention allows), else its
// default under the home folder; "" when there is no home folder to be found.
std::string base_folder(const char* variable, const char* under_home) {
  // Without its trailing separators, so that the names built on it read as the user would type them.
  auto trimmed = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  const char* set = std::getenv(variable);
  if (set && set[0] == '/') return trimmed(set);
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
  }
  return home ? trimmed(home) + "/" + under_home : std::string();
}

// Creates `folder` and every missing folder above it, private to the player. "" when it is
// there; else why not, naming the folder that could not be made, for the line of the write.
std::string make_folders(const std::string& folder) {
  std::string why;
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST && why.empty())
      why = "its folder " + part + " cannot be made: " + std::strerror(errno);
  }
  if (is_folder(folder)) return std::string();
  return why.empty() ? "its folder " + folder + " is not a folder" : why;
}

// The player's folder for a file the program writes, by its name.
PlayerFolder player_folder_of(const std::string& name) {
  if (name == "report.txt") return PLAYER_STATE;
  if (name == "palfile.dat") return PLAYER_CACHE;
  return PLAYER_DATA;
}

// Files that only the program writes: a copy of these in the player's folders is the one read.
bool is_written_file(const std::string& name) {
  return name == "save.dat" || name == "usermap.dat" || name == "palfile.dat" || name == "report.txt" ||
         (name.size() == 11 && name.compare(0, 3, "scr") == 0 && name.compare(7, 4, ".bmp") == 0);
}

}  // namespace

std::string installed_data_folder(const char* data_name, const char* marker_file, const char* marker_folder) {
  const std::string folder = own_folder();
  if (folder.empty() || !data_name || holds(folder, marker_file, marker_folder)) return std::string();
  const std::string data = folder + "/" + VX_GAMEDATA_FROM_GAMES + "/" + data_name;
  if (!is_folder(data)) return std::string();
  char resolved[PATH_MAX];
  return ::realpath(data.c_str(), resolved) ? std::string(resolved) : data;
}

int settle_installed_places(const char* data_name, const char* player, const char* marker_file,
                            const char* marker_folder) {
  reset_places();
  const std::string data = installed_data_folder(data_name, marker_file, marker_folder);
  if (data.empty() || !player || ::chdir(data.c_str()) != 0) return 0;
  places.data_folder = data;
  const char* variables[PLAYER_FOLDERS] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
  const char* defaults[PLAYER_FOLDERS] = {".local/share", ".cache", ".local/state"};
  for (int f = 0; f < PLAYER_FOLDERS; ++f) {
    const std::string base = base_folder(variables[f], defaults[f]);
    places.player_folders[f] = base.empty() ? std::string() : base + "/" + player;
  }
  if (places.player_folders[PLAYER_DATA].empty())
    std::fprintf(stderr, "installed in %s; no home folder: progress, stages and screenshots cannot be kept\n",
                 data.c_str());
  else
    std::fprintf(stderr,
                 "installed in %s; the player's files are in %s (progress, stages, screenshots), %s (colour "
                 "tables) and %s (report.txt)\n",
                 data.c_str(), places.player_folders[PLAYER_DATA].c_str(), places.player_folders[PLAYER_CACHE].c_str(),
                 places.player_folders[PLAYER_STATE].c_str());
  return 1;
}

std::string placed_path(const std::string& path, bool writing) {
  if (writing) places.unmade_folder.clear();
  if (places.data_folder.empty()) return path;
  std::string name = path;
  const std::string inside = places.data_folder + "/";
  if (name.compare(0, inside.size(), inside) == 0) name.erase(0, inside.size());
  else if (!name.empty() && name[0] == '/') return path;  // not one of the program's own names
  while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
  const size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!writing && !is_written_file(base)) return path;
  // Whatever the program writes goes to the player's folders, never into the installed data.
  const std::string& folder = places.player_folders[player_folder_of(base)];
  if (folder.empty()) {
    // Without a home folder the installed copy is still read; nothing can be written.
    if (!writing) return path;
    places.unmade_folder = "there is no home folder to keep it in";
    return std::string();
  }
  const std::string player_copy = folder + "/" + base;
  if (writing) {
    places.unmade_folder = make_folders(folder);
    return player_copy;
  }
  return has_entry(player_copy) ? player_copy : path;
}

const std::string& working_data_folder() { return places.data_folder; }

const std::string& unmade_player_folder() { return places.unmade_folder; }

void reset_places() { places = Places{}; }

}  // namespace platform
