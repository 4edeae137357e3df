// The programs as installed by `cmake --install` into a test prefix: where each file is read
// and written, and whole runs of the game and the editor there (in-process on the headless
// host, with the program's folder in the prefix's games folder) that keep the player's
// progress and stages across runs in the player's folders, never in the prefix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor_script.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game_harness.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/places.h"
#include "player.h"
#include "stage_solver.h"
#include "tests/support/immutable_file.h"

namespace {

namespace fs = std::filesystem;
using platform::VK_DOWN;
using platform::VK_F6;
using platform::VK_LEFT;
using platform::VK_RIGHT;
using platform::VK_SPACE;

const std::string PREFIX = VX_INSTALLED_PREFIX;
const std::string GAMES = PREFIX + "/games";

// The installed data folder as the programs name it (links resolved); "" before the install.
std::string installed_data() {
  std::error_code missing;
  return fs::canonical(PREFIX + "/share/games/vextor3", missing).string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under the prefix with its size, time and bytes: what a run must leave as it was.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string what = entry.is_regular_file() ? std::to_string(entry.file_size()) + " " +
                                                     std::to_string(entry.last_write_time().time_since_epoch().count())
                                               : "folder";
    if (entry.is_regular_file() && entry.file_size() < 100000) what += " " + read_file(entry.path().string());
    files[entry.path().string()] = what;
  }
  return files;
}

// A home folder of the test's own; the XDG variables unset unless a test sets them.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vextor-home-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    home = name;
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      const char* old = std::getenv(v);
      saved_env[v] = old ? std::string(old) : std::string("\x01");
      unsetenv(v);
    }
    setenv("HOME", home.c_str(), 1);
    data = installed_data();
    ASSERT_FALSE(data.empty()) << "nothing installed at " << PREFIX;
    prefix_before = snapshot(PREFIX);
    here = fs::current_path().string();
  }
  void TearDown() override {
    platform::reset_places();
    platform::set_program_folder(nullptr);
    fs::current_path(here);
    EXPECT_EQ(snapshot(PREFIX), prefix_before) << "the prefix changed";
    for (const auto& [v, old] : saved_env)
      if (old == "\x01") unsetenv(v.c_str());
      else setenv(v.c_str(), old.c_str(), 1);
    fs::remove_all(home);
  }
  std::string player_data(const char* program) const { return home + "/.local/share/" + program; }
  std::string player_cache(const char* program) const { return home + "/.cache/" + program; }
  std::string player_state(const char* program) const { return home + "/.local/state/" + program; }

  std::string data, home, here;
  std::map<std::string, std::string> saved_env, prefix_before;
};

// A run of a program as installed: the harness, with the program's folder in the games folder.
struct InstalledRun : GameHarness {
  explicit InstalledRun(void (*install)()) : GameHarness(install) { platform::set_program_folder(GAMES.c_str()); }
};

TEST_F(Installed, APlayersFileLiesInThePlayersFoldersAndEverythingElseIsReadFromTheData) {
  platform::set_program_folder(GAMES.c_str());
  testing::internal::CaptureStderr();
  ASSERT_EQ(platform::settle_installed_places("vextor3", "vextor3", "pal.bmp", "data"), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fs::current_path().string(), data);
  EXPECT_EQ(said, "installed in " + data + "; the player's files are in " + player_data("vextor3") +
                      " (progress, stages, screenshots), " + player_cache("vextor3") + " (colour tables) and " +
                      player_state("vextor3") + " (report.txt)\n");
  // Sounds and screenshots are named from the program's folder, which is now the data folder.
  char folder[512], native[512];
  platform::native_path(platform::program_folder(folder, sizeof folder), native, sizeof native);
  EXPECT_EQ(std::string(native), data + "/");

  enum Where { AS_GIVEN, PLAYER_DATA, PLAYER_CACHE, PLAYER_STATE };
  struct Case {
    std::string path;
    bool writing;
    bool player_has_one;  // a file of that name in the player's folder
    Where where;
  } cases[] = {
      {"data/save.dat", false, false, AS_GIVEN},
      {"data/save.dat", false, true, PLAYER_DATA},
      {"data/save.dat", true, false, PLAYER_DATA},
      {"usermap.dat", false, false, AS_GIVEN},  // the shipped one, the start of the player's
      {"usermap.dat", false, true, PLAYER_DATA},
      {"usermap.dat", true, true, PLAYER_DATA},
      {data + "/scr0003.bmp", false, false, AS_GIVEN},
      {data + "/scr0003.bmp", false, true, PLAYER_DATA},
      {data + "/scr0003.bmp", true, false, PLAYER_DATA},
      {"palfile.dat", false, false, AS_GIVEN},
      {"palfile.dat", false, true, PLAYER_CACHE},
      {"palfile.dat", true, false, PLAYER_CACHE},
      {"./report.txt", true, false, PLAYER_STATE},
      // The program's data is never the player's to replace, and nothing is written beside it.
      {"data/pic01.bmp", false, true, AS_GIVEN},
      {"pal.bmp", true, false, PLAYER_DATA},
      {"data/stage.dat", true, false, PLAYER_DATA},
      {"/tmp/elsewhere/save.dat", true, false, AS_GIVEN},
  };
  for (const Case& c : cases) {
    const std::string base = fs::path(c.path).filename().string();
    const std::string folder = c.where == PLAYER_CACHE   ? player_cache("vextor3")
                               : c.where == PLAYER_STATE ? player_state("vextor3")
                                                         : player_data("vextor3");
    const std::string copy = (base == "palfile.dat" ? player_cache("vextor3") : player_data("vextor3")) + "/" + base;
    if (c.player_has_one) write_file(copy, "mine");
    const std::string expected = c.where == AS_GIVEN ? c.path : folder + "/" + base;
    EXPECT_EQ(platform::placed_path(c.path, c.writing), expected) << c.path << (c.writing ? " written" : " read");
    if (c.writing && c.where != AS_GIVEN) {
      EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    fs::remove(copy);
  }
}

TEST_F(Installed, OnlyAProgramWithoutDataBesideItAndWithItsDataFolderIsInstalled) {
  // The XDG variables: an absolute one is the player's folder, a relative one is not used.
  const std::string other = home + "/other", other_slash = other + "/";
  struct Case {
    const char* what;
    bool data_beside, data_folder;
    const char* xdg_data_home;  // null: unset
    bool installed;
    std::string player_data;
  } cases[] = {
      {"installed", false, true, nullptr, true, home + "/.local/share/zolbrook"},
      {"XDG_DATA_HOME set", false, true, other.c_str(), true, other + "/zolbrook"},
      {"XDG_DATA_HOME relative", false, true, "relative/data", true, home + "/.local/share/zolbrook"},
      {"XDG_DATA_HOME with a trailing slash", false, true, other_slash.c_str(), true, other + "/zolbrook"},
      {"a ready folder with a data folder beside it", true, true, nullptr, false, ""},
      {"no data folder", false, false, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string prefix = home + "/prefix";
    fs::create_directories(prefix + "/games");
    if (c.data_folder) fs::create_directories(prefix + "/share/games/vextor3/data");
    if (c.data_beside) fs::create_directories(prefix + "/games/data");
    if (c.xdg_data_home) setenv("XDG_DATA_HOME", c.xdg_data_home, 1);
    else unsetenv("XDG_DATA_HOME");
    platform::set_program_folder((prefix + "/games").c_str());
    EXPECT_EQ(platform::installed_data_folder("vextor3", "pal.bmp", "data").empty(), !c.installed);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::settle_installed_places("vextor3", "zolbrook", "pal.bmp", "data"), c.installed ? 1 : 0);
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.installed) {
      EXPECT_EQ(platform::placed_path("data/save.dat", true), c.player_data + "/save.dat");
      EXPECT_NE(said.find(c.player_data + " (progress"), std::string::npos) << said;
    } else {
      EXPECT_EQ(platform::placed_path("data/save.dat", true), "data/save.dat");
      EXPECT_EQ(said, "");
    }
    platform::reset_places();
    fs::current_path(here);
    fs::remove_all(prefix);
  }
}

// START, then the first stage's solution from the installed stage file.
std::vector<Press> clearing_the_first_stage(const std::string& data) {
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  EXPECT_TRUE(stages::read_stage_file(data + "/data/stage.dat", stages::Format::automatic, set, errors));
  std::vector<Press> presses = {{When::menu, VK_SPACE}};
  if (set.stages.empty()) return presses;
  for (char action : stages::solution_actions(set.stages[0]))
    presses.push_back({When::rest, action == 'L' ? VK_LEFT : action == 'R' ? VK_RIGHT : action});
  return presses;
}

TEST_F(Installed, TheGameKeepsProgressInThePlayersFolderAndContinuesFromIt) {
  const std::vector<Press> presses = clearing_the_first_stage(data);
  {
    InstalledRun run(install_game);
    Player player(run, presses);
    run.frame_ms = 50;
    testing::internal::CaptureStderr();
    run.run(20000);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(player.seen.empty());
    EXPECT_EQ(player.seen.back().stage, 2);
  }
  EXPECT_EQ(read_file(player_data("vextor3") + "/save.dat"), "2 17");
  EXPECT_EQ(fs::file_size(player_cache("vextor3") + "/palfile.dat"), 39552u);
  EXPECT_TRUE(fs::is_regular_file(player_state("vextor3") + "/report.txt"));
  // Made by the program, with the folders above them, for the player alone.
  for (const std::string& folder : {home + "/.local", home + "/.local/share", player_data("vextor3"), home + "/.cache",
                                    player_cache("vextor3"), home + "/.local/state", player_state("vextor3")})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;

  InstalledRun again(install_game);
  Player player(again, {{When::menu, VK_DOWN}, {When::menu, VK_SPACE}});
  again.frame_ms = 50;
  testing::internal::CaptureStderr();
  again.run(20000);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(player.seen.size(), 3u);
  EXPECT_EQ(player.seen[2].state, STATE_PLAY);
  EXPECT_EQ(player.seen[2].stage, 2);
}

// A player's folder that cannot be made (its parent is not ours to write) is named with the
// system's reason, not as a missing file; the game goes on.
TEST_F(Installed, APlayersFolderThatCannotBeMadeIsNamedWithWhy) {
  const std::string locked = home + "/locked";
  fs::create_directory(locked);
  // Root may write into any folder; an immutable one refuses even root.
  const bool as_root = ::geteuid() == 0;
  if (as_root && !set_immutable(locked, true)) GTEST_SKIP() << "no immutable folders here";
  if (!as_root) fs::permissions(locked, fs::perms(0555));
  setenv("XDG_DATA_HOME", locked.c_str(), 1);
  std::string said;
  int32_t last_stage = 0;
  {
    InstalledRun run(install_game);
    Player player(run, clearing_the_first_stage(data));
    run.frame_ms = 50;
    testing::internal::CaptureStderr();
    run.run(20000);
    said = testing::internal::GetCapturedStderr();
    if (!player.seen.empty()) last_stage = player.seen.back().stage;
  }
  if (as_root) set_immutable(locked, false);
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(last_stage, 2) << "the game goes on";
  const std::string why = as_root ? "Operation not permitted" : "Permission denied";
  EXPECT_NE(said.find("cannot write " + locked + "/vextor3/save.dat: its folder " + locked +
                      "/vextor3 cannot be made: " + why + "\n"),
            std::string::npos)
      << said;
  EXPECT_TRUE(fs::is_empty(locked));
}

// Someone without a home folder (no HOME and no entry in the user database) is told of each file
// that cannot be kept, by its name, and the game still answers.
TEST_F(Installed, WithoutAHomeFolderEachFileThatCannotBeKeptIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user the system does not know";
  char log_name[] = "/tmp/vextor-said-XXXXXX";
  const int log = ::mkstemp(log_name);
  ASSERT_GE(log, 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // A user number without an entry, so that no home folder can be found.
    ::dup2(log, 2);
    unsetenv("HOME");
    const bool stranger = ::setgid(54321) == 0 && ::setuid(54321) == 0;
    platform::set_program_folder(GAMES.c_str());
    const int settled = platform::settle_installed_places("vextor3", "vextor3", "pal.bmp", "data");
    const int saved = platform::replace_file("data\\save.dat", "2 17", 4);
    FILE* report = platform::start_log_file("report.txt");
    // The shipped stages are still there to play.
    const int shipped = platform::file_exists("usermap.dat");
    std::fflush(stderr);
    ::_exit(stranger && settled == 1 && saved == 0 && report == nullptr && shipped == 1 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(log);
  const std::string said = read_file(log_name);
  fs::remove(log_name);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said, "installed in " + data +
                      "; no home folder: progress, stages and screenshots cannot be kept\n"
                      "cannot write data/save.dat: there is no home folder to keep it in\n"
                      "cannot write report.txt: there is no home folder to keep it in\n");
}

// A player's stage file that was not read whole is named where it lies, in every line about it.
TEST_F(Installed, TheEditorNamesThePlayersOwnStageFile) {
  const std::string shipped = read_file(data + "/usermap.dat");
  const std::string mine = player_data("zolbrook") + "/usermap.dat";
  // The last number, before the words, locks the file against editing when it is not 0.
  std::string locked = shipped;
  locked[locked.rfind("\r\n0 ") + 2] = '1';
  struct Case {
    const char* what;
    std::string bytes;
    std::string first_line;
    bool kept;  // renamed aside at the save
  } cases[] = {
      {"cut short", shipped.substr(0, 2000),
       mine + " is cut short or damaged at byte 2000: stages 3 to 10 are not whole\n", true},
      {"no numbers", "stages drawn by hand\n", mine + " holds no stages\n", true},
      {"locked", locked, mine + " is locked against editing: its last number is 1, not 0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(mine, c.bytes);
    InstalledRun run(install_editor);
    EditorScript script(run, open_editor() + std::vector<Step>{{{'7'}, 1}, {{VK_F6}, 1}, {{}, 1}});
    testing::internal::CaptureStderr();
    run.run(2000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.last_state, STATE_MENU);
    EXPECT_NE(said.find(c.first_line), std::string::npos) << said;
    if (c.kept) {
      EXPECT_NE(said.find(mine + " was not read whole: its old bytes are kept as " + mine + ".kept1\n"),
                std::string::npos)
          << said;
      EXPECT_EQ(read_file(mine + ".kept1"), c.bytes);
    } else {
      EXPECT_EQ(read_file(mine), c.bytes);
    }
    fs::remove_all(player_data("zolbrook"));
  }
}

// A player's file linked to an installed one is neither written through nor renamed aside, even
// by root: the save fails with its line and SAVE FAILED, and the prefix stays as it was (the
// fixture checks it).
TEST_F(Installed, APlayersLinkIntoTheInstalledDataIsNotWrittenThrough) {
  const std::string mine = player_data("zolbrook") + "/usermap.dat";
  struct Case {
    const char* what;
    std::string to;
    std::string line;
  } cases[] = {
      {"read whole: replaced", data + "/usermap.dat",
       "cannot write " + mine + " (a link to usermap.dat): it lies in the installed data, which is never written\n"},
      {"not read whole: kept aside", data + "/pal.bmp",
       "cannot keep pal.bmp aside before writing over it: it lies in the installed data, which is never written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(player_data("zolbrook"));
    fs::create_symlink(c.to, mine);
    InstalledRun run(install_editor);
    EditorScript script(run, open_editor() + std::vector<Step>{{{'7'}, 1}, {{VK_F6}, 1}, {{}, 1}});
    bool save_failed = false;
    script.observe = [&](GameHarness&) { save_failed = save_failed || editor.save_failed; };
    testing::internal::CaptureStderr();
    run.run(2000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.last_state, STATE_EDITING);
    EXPECT_TRUE(save_failed);
    // The installed file is named from the data folder the program works in, as its other files are.
    EXPECT_NE(said.find(c.line), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(mine));
    fs::remove_all(player_data("zolbrook"));
  }
}

TEST_F(Installed, TheEditorSavesTheShippedStagesAsThePlayersOwnAndPlaysThemNextTime) {
  const std::string shipped = read_file(data + "/usermap.dat");
  {
    InstalledRun run(install_editor);
    EditorScript script(run, open_editor() + std::vector<Step>{{{'7'}, 1}, {{VK_F6}, 1}, {{}, 1}});
    testing::internal::CaptureStderr();
    run.run(2000);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.last_state, STATE_MENU);
  }
  // The player's copy is the shipped file with the one cell changed.
  const std::string saved = read_file(player_data("zolbrook") + "/usermap.dat");
  ASSERT_EQ(saved.size(), shipped.size());
  size_t differing = 0;
  for (size_t i = 0; i < saved.size(); ++i) differing += saved[i] != shipped[i];
  EXPECT_EQ(differing, 1u);
  EXPECT_FALSE(fs::exists(player_data("vextor3")));

  InstalledRun again(install_editor);
  EditorScript script(again, open_play() + std::vector<Step>{{{}, 1}});
  testing::internal::CaptureStderr();
  again.run(2000);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(stored(1, 10, 10), 7);
}

}  // namespace
