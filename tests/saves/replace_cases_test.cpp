// The file replacement on what a user's folder may hold: the mode and a link are kept, a
// write-protected file or one that is not plain is refused with its line, and nothing under the
// temporary's name can be written through or block a save. Then once through a stage clear.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "player.h"
#include "stage_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }
// The mode a new file gets under the process's file creation mask.
fs::perms new_file_mode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return fs::perms(0666 & ~mask);
}
// Temporaries of `name` left in `folder`.
int temporaries(const fs::path& folder, const std::string& name) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    n += entry.path().filename().string().rfind(name + ".new-", 0) == 0;
  return n;
}

// Names in `folder` that none of `known` is: what a replacement left behind.
std::vector<std::string> left_over(const fs::path& folder, const std::vector<std::string>& known) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) left.push_back(name);
  }
  return left;
}

class ReplaceCases : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vx-replace-XXXXXX";
    folder = mkdtemp(name);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder, previous;
};

TEST_F(ReplaceCases, KeepsModeAndLinksRefusesWhatItMustAndIsNeverTurnedAside) {
  struct Case {
    const char* what;
    std::function<void()> prepare;  // the folder holds f.dat ("old", mode 644) before it
    bool written;
    const char* holder;                // the file that holds the result
    fs::perms mode;                    // its mode afterwards
    const char* said;                  // all of standard error
    std::vector<std::string> entries;  // every name in the folder afterwards
  };
  const Case cases[] = {
      {"mode 600", [] { fs::permissions("f.dat", fs::perms(0600)); }, true, "f.dat", fs::perms(0600), "", {"f.dat"}},
      {"mode 640", [] { fs::permissions("f.dat", fs::perms(0640)); }, true, "f.dat", fs::perms(0640), "", {"f.dat"}},
      {"new file", [] { fs::remove("f.dat"); }, true, "f.dat", new_file_mode(), "", {"f.dat"}},
      {"write-protected",
       [] { fs::permissions("f.dat", fs::perms(0444)); },
       false,
       "f.dat",
       fs::perms(0444),
       "cannot write f.dat: it is write-protected (mode 444)\n",
       {"f.dat"}},
      {"link into another folder",
       [] {
         fs::create_directory("shared");
         fs::rename("f.dat", "shared/f.dat");
         fs::permissions("shared/f.dat", fs::perms(0600));
         fs::create_symlink("shared/f.dat", "f.dat");
       },
       true,
       "shared/f.dat",
       fs::perms(0600),
       "",
       {"f.dat", "shared"}},
      {"link to a link to a file",
       [] {
         fs::rename("f.dat", "g.dat");
         fs::create_symlink("g.dat", "h.dat");
         fs::create_symlink("h.dat", "f.dat");
       },
       true,
       "g.dat",
       fs::perms(0644),
       "",
       {"f.dat", "g.dat", "h.dat"}},
      {"link to a missing file",
       [] {
         fs::remove("f.dat");
         fs::create_symlink("made.dat", "f.dat");
       },
       true,
       "made.dat",
       fs::perms(0644),
       "",
       {"f.dat", "made.dat"}},
      {"link to a write-protected file",
       [] {
         fs::rename("f.dat", "g.dat");
         fs::permissions("g.dat", fs::perms(0444));
         fs::create_symlink("g.dat", "f.dat");
       },
       false,
       "g.dat",
       fs::perms(0444),
       "cannot write f.dat (a link to g.dat): it is write-protected (mode 444)\n",
       {"f.dat", "g.dat"}},
      {"planted link under the old temporary name",
       [] {
         put("victim.dat", "old");
         fs::create_symlink("victim.dat", "f.dat.new");
       },
       true,
       "f.dat",
       fs::perms(0644),
       "",
       {"f.dat", "f.dat.new", "victim.dat"}},
      {"folder under the old temporary name",
       [] { fs::create_directory("f.dat.new"); },
       true,
       "f.dat",
       fs::perms(0644),
       "",
       {"f.dat", "f.dat.new"}},
      {"named pipe",
       [] {
         fs::remove("f.dat");
         ASSERT_EQ(mkfifo("f.dat", 0644), 0);
       },
       false,
       nullptr,
       fs::perms(0644),
       "cannot write f.dat: a named pipe, not a plain file\n",
       {"f.dat"}},
      {"folder",
       [] {
         fs::remove("f.dat");
         fs::create_directory("f.dat");
       },
       false,
       nullptr,
       fs::perms(0755),
       "cannot write f.dat: Is a directory\n",
       {"f.dat"}},
      {"link to a device",
       [] {
         fs::remove("f.dat");
         fs::create_symlink("/dev/null", "f.dat");
       },
       false,
       nullptr,
       fs::perms(0666),
       "cannot write f.dat (a link to /dev/null): a device, not a plain file\n",
       {"f.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    put("f.dat", "old");
    fs::permissions("f.dat", fs::perms(0644));
    c.prepare();
    testing::internal::CaptureStderr();
    const int result = platform::replace_file("f.dat", "new", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(result, c.written ? 1 : 0);
    if (c.holder) {
      EXPECT_EQ(contents(c.holder), c.written ? "new" : "old");
      EXPECT_EQ(mode_of(c.holder), c.mode);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.holder)));
    }
    if (fs::exists("victim.dat")) {
      EXPECT_EQ(contents("victim.dat"), "old");
    }
    // A link stays a link; what was planted stays as it was.
    EXPECT_EQ(fs::is_symlink("f.dat"), std::string(c.what).find("link ") == 0);
    std::vector<std::string> names = c.entries;
    EXPECT_TRUE(left_over(folder, names).empty()) << left_over(folder, names)[0];
  }
}

TEST_F(ReplaceCases, MessagesNameFilesAsTypedFromTheWorkingFolder) {
  const std::string here = folder.string();
  const std::string parent = folder.parent_path().string();
  const struct {
    std::string name, shown;
  } cases[] = {
      {"data\\save.dat", "data/save.dat"},    {"./report.txt", "report.txt"},
      {here + "/scr0001.bmp", "scr0001.bmp"}, {here + "\\data\\snd01.wav", "data/snd01.wav"},
      {"data/../pal.bmp", "pal.bmp"},         {"../beside.txt", parent + "/beside.txt"},
      {"/etc/hostname", "/etc/hostname"},     {here + "-other/file", here + "-other/file"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::message_name(c.name.c_str()), c.shown) << c.name;
}

// Writes to the open log fail as on a full disk, counted.
int log_writes = 0;
const platform::ReplaceSteps full_disk_for_the_log = {
    platform::system_replace_steps.create,
    [](const void* data, size_t size, FILE* file) -> size_t {
      if (file != core.report_log) return platform::system_replace_steps.write(data, size, file);
      ++log_writes;
      errno = ENOSPC;
      return 0;
    },
    platform::system_replace_steps.flush, platform::system_replace_steps.sync, platform::system_replace_steps.rename};

TEST(ReportLog, IsPlacedAsEveryWrittenFileAndAFullDiskIsNamedOnce) {
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> prepare;
    const char* holder;  // where the log's lines end up; null: nowhere
    fs::perms mode;
    const char* said;
  };
  const Case cases[] = {
      {"link to a log folder",
       [](GameHarness& h) {
         fs::create_directory(h.path("logs"));
         h.write_file("logs/run.txt", "an earlier run");
         fs::create_symlink("logs/run.txt", h.path("report.txt"));
       },
       "logs/run.txt", fs::perms(0644), ""},
      {"mode 600",
       [](GameHarness& h) {
         h.write_file("report.txt", "an earlier run");
         fs::permissions(h.path("report.txt"), fs::perms(0600));
       },
       "report.txt", fs::perms(0600), ""},
      {"full disk", [](GameHarness&) { platform::set_replace_steps(&full_disk_for_the_log); }, nullptr, fs::perms(0644),
       "cannot write report.txt: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_writes = 0;
    GameHarness h;
    h.remove_file("report.txt");
    c.prepare(h);
    Player player(h, {});
    testing::internal::CaptureStderr();
    h.run(5000);
    platform::set_replace_steps(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_FALSE(h.hit_limit);
    EXPECT_EQ(player.seen.size(), 1u);  // the menu came up
    if (c.holder) {
      const std::string log = h.read_file(c.holder);
      EXPECT_GT(log.size(), 40u);
      EXPECT_EQ(log.find("an earlier run"), std::string::npos);
      EXPECT_EQ(mode_of(h.path(c.holder)), c.mode);
    } else {
      EXPECT_EQ(log_writes, 1);  // no further line is tried
      EXPECT_EQ(h.read_file("report.txt"), "");
    }
    EXPECT_EQ(fs::is_symlink(h.path("report.txt")), c.holder && std::string(c.holder) != "report.txt");
    EXPECT_EQ(temporaries(h.folder(), "report.txt"), 0);
  }
}

TEST(StageClearSave, KeepsItsModeAndIsNotWrittenThroughALinkUnderTheOldTemporaryName) {
  std::map<int, FixtureStage> stages;
  stages[1].cells = {{2, 18, TILE_ITEM}};
  stages[2].cells = {{9, 18, TILE_ITEM}};
  GameHarness h;
  h.write_file("data/stage.dat", stage_file_text(stages));
  h.write_file("data/save.dat", "1 20");
  fs::permissions(h.path("data/save.dat"), fs::perms(0600));
  h.write_file("elsewhere.txt", "someone's file");
  fs::create_symlink(h.path("elsewhere.txt"), h.path("data/save.dat.new"));
  Player player(h, {{When::menu, platform::VK_SPACE}, {When::rest, platform::VK_RIGHT}});
  testing::internal::CaptureStderr();
  h.run(20000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(player.seen.empty());
  EXPECT_EQ(player.seen.back().stage, 2);  // stage 1 was cleared
  EXPECT_EQ(h.read_file("data/save.dat"), "2 " + std::to_string(check_value(2)));
  EXPECT_EQ(mode_of(h.path("data/save.dat")), fs::perms(0600));
  EXPECT_FALSE(fs::is_symlink(h.path("data/save.dat")));
  EXPECT_EQ(h.read_file("elsewhere.txt"), "someone's file");
  EXPECT_EQ(temporaries(h.path("data"), "save.dat"), 0);
}

}  // namespace
