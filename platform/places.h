// Where a program's files are. From a ready-to-run folder everything lies beside the program.
// Installed (the program in a games folder, its data in a folder of the games' data folder
// beside it), the program reads its data from there and writes only into the player's own
// folders: progress, stages and screenshots in $XDG_DATA_HOME/<player>, the colour-table
// cache in $XDG_CACHE_HOME/<player>, the display-memory log in $XDG_STATE_HOME/<player>.
#pragma once
#include <string>

namespace platform {

// Start-up of any program: its installed data folder, `data_name` in the games' data folder
// found from the program's folder, when that exists and the program's folder holds neither
// `marker_file` nor a folder `marker_folder` (a ready folder's data). "" when not installed.
std::string installed_data_folder(const char* data_name, const char* marker_file, const char* marker_folder);

// Start-up of the engine programs, before any file is opened: when installed, works in the data
// folder, sends what the program writes to the player's folders named `player`, and says on
// standard error where they are. 1 = installed; 0 = nothing changed.
int settle_installed_places(const char* data_name, const char* player, const char* marker_file,
                            const char* marker_folder);

// The files layer, for each path it opens: where `path` (native form) is read or written. A
// file the program writes lies in the player's folders, and a player's copy there is read
// before the installed one. `path` itself when the program is not installed.
std::string placed_path(const std::string& path, bool writing);

// The files layer: the installed data folder the program works in, or "".
const std::string& working_data_folder();

// The files layer, when a write placed by placed_path fails: why the player's folder for it is
// not there ("its folder F cannot be made: WHY", or that there is no home folder), or "" when it
// is (or the write was not placed in the player's folders).
const std::string& unmade_player_folder();

// Tests: a program that is not installed again.
void reset_places();

}  // namespace platform
