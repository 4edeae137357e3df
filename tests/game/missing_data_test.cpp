// vextor3 with data files missing, broken or unwritable, and started from another folder: it
// says what it could not use, and a stage file it could not read never leads to a save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "engine/shell/shell.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/keys.h"
#include "player.h"
#include "stage_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_RIGHT;
using platform::VK_SPACE;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Stage 1: two items right of the start (four steps right clear it).
std::string stage_text() {
  std::map<int, FixtureStage> stages;
  stages[1].start_x = 2;
  stages[1].cells = {{4, 18, TILE_ITEM}, {6, 18, TILE_ITEM}};
  return stage_file_text(stages);
}

// The text of stage 1's record and the first numbers of stage 2's.
std::string stage_text_cut_in_stage_two() {
  const std::string all = stage_text();
  size_t at = 0;
  for (int line = 0; line < 23; ++line) at = all.find('\n', at) + 1;
  return all.substr(0, at) + "3 ";
}

// Whether the frame shows anything (not one colour) in rows top..bottom.
bool rows_show_something(const platform::CapturedFrame& frame, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.pixels[y * frame.width + x] != frame.pixels[top * frame.width]) return true;
  return false;
}

TEST(MissingData, AStageFileNotReadMeansNoPlayAndTheSaveIsNeverWritten) {
  const std::string save = "17 " + std::to_string(check_value(17));
  struct Case {
    const char* what;
    bool present;
    std::string text;
  } cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"cut inside stage 1", true, stage_text().substr(0, 40)}};
  for (const Case& c : cases) {
    GameHarness h;
    if (c.present) h.write_file("data/stage.dat", c.text);
    else h.remove_file("data/stage.dat");
    h.write_file("data/save.dat", save);
    // START, then CONTINUE, then several steps as a player who sees nothing happen would try.
    Player player(h, {{When::menu, VK_SPACE}, {When::menu, VK_DOWN}, {When::menu, VK_SPACE}, {When::menu, VK_RIGHT}});
    testing::internal::CaptureStderr();
    h.run(5000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(h.hit_limit) << c.what;
    ASSERT_EQ(player.seen.size(), 5u) << c.what;
    for (const Snapshot& s : player.seen) EXPECT_EQ(s.state, STATE_MENU) << c.what;
    EXPECT_EQ(h.read_file("data/save.dat"), save) << c.what;
    EXPECT_EQ(count_of(said, "cannot read data/stage.dat"), 1) << c.what << ": " << said;
    EXPECT_EQ(count_of(said, "stage 1 is not in data/stage.dat"), 1) << said;
    EXPECT_EQ(count_of(said, "stage 17 is not in data/stage.dat"), 1) << said;
    // The menu tells the player too, below its lines.
    EXPECT_TRUE(rows_show_something(player.seen.back().frame, 212, 230)) << c.what;
  }
}

TEST(MissingData, AStageFileCutShortPlaysItsWholeStagesAndThenReturnsToTheMenu) {
  GameHarness h;
  h.write_file("data/stage.dat", stage_text_cut_in_stage_two());
  testing::internal::CaptureStderr();
  Player player(h, {{When::menu, VK_SPACE},
                    {When::rest, VK_RIGHT},
                    {When::rest, VK_RIGHT},
                    {When::rest, VK_RIGHT},
                    {When::rest, VK_RIGHT},
                    {When::menu, VK_SPACE}});
  h.run(20000);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(h.hit_limit);
  ASSERT_EQ(player.seen.size(), 7u);
  EXPECT_EQ(player.seen[1].stage, 1);
  EXPECT_EQ(player.seen[1].items, 2);
  // Stage 1 cleared: the progress is kept, stage 2 (not whole in the file) is not played.
  EXPECT_EQ(player.seen[5].state, STATE_MENU);
  EXPECT_EQ(h.read_file("data/save.dat"), "2 " + std::to_string(check_value(2)));
  EXPECT_EQ(player.seen[6].state, STATE_PLAY);  // stage 1 can be played again
  EXPECT_EQ(player.seen[6].stage, 1);
  EXPECT_EQ(count_of(said, "cannot read data/stage.dat: only stages 1 to 1 are whole"), 1) << said;
  EXPECT_EQ(count_of(said, "stage 2 is not in data/stage.dat"), 1) << said;
}

TEST(MissingData, EachFileThatCannotBeUsedIsNamedOnceOnStandardError) {
  struct Case {
    const char* file;        // removed, or replaced by `bytes`, or made a folder
    const char* bytes;       // null: removed
    bool folder;             // a folder of that name instead of the file
    const char* line;        // what standard error must say once
  } cases[] = {
      {"pal.bmp", nullptr, false, "cannot read pal.bmp: No such file"},
      {"pal.bmp", "BM", false, "cannot read pal.bmp: too short"},
      {"data/pic03.bmp", nullptr, false, "cannot read data/pic03.bmp: No such file"},
      {"data/pic06.bmp", "BMnot a picture", false, "cannot read data/pic06.bmp: not a picture"},
      {"data/snd02.wav", nullptr, false, "data/snd02.wav: No such file"},
      {"data/snd05.wav", "RIFF", false, "data/snd05.wav: not a sound"},
      {"data/stage.dat", nullptr, false, "cannot read data/stage.dat: No such file"},
      {"data/stage.dat", nullptr, true, "cannot read data/stage.dat: Is a directory"},
      {"report.txt", nullptr, true, "cannot write report.txt: Is a directory"},
      {"palfile.dat", "cut short", false, "cannot read palfile.dat: too short"},
  };
  for (const Case& c : cases) {
    GameHarness h;
    h.remove_file(c.file);
    if (c.bytes) h.write_file(c.file, c.bytes);
    if (c.folder) fs::create_directory(h.path(c.file));
    Player player(h, {});
    testing::internal::CaptureStderr();
    h.run(5000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(said, c.line), 1) << c.file << ": " << said;
    EXPECT_EQ(count_of(said, "\n"), 1) << c.file << ": " << said;  // nothing else
  }
}

// Presses keys one at a time, each once the program has taken keys (the menu, the editor, play
// at rest) for a few passes.
struct KeysInTurn {
  std::vector<int> keys;
  size_t next = 0;
  int settled = 0, held = 0;
  void operator()(GameHarness& h, int) {
    if (held > 0) {
      if (--held == 0) h.host.release_all_keys();
      return;
    }
    const bool takes = shell.game_state == STATE_MENU || shell.game_state == STATE_EDITING || GameHarness::at_rest();
    settled = takes ? settled + 1 : 0;
    if (settled < 3 || next >= keys.size()) return;
    h.host.set_key(keys[next++], true);
    held = 1;
    settled = 0;
  }
};

TEST(MissingData, EveryReaderTakesOnlyAPlainFileNamesAnythingElseAndTheProgramStillAnswersEscape) {
  struct Kind {
    const char* what;
    void (*make)(const std::string& path);
    const char* reason;
    const char* link;  // what a writer adds to the name for a file it reaches through a link
  } kinds[] = {
      {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       "a named pipe, not a plain file", ""},
      {"folder", [](const std::string& path) { fs::create_directory(path); }, "Is a directory", ""},
      {"link to a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       "a device, not a plain file", " (a link to /dev/zero)"},
  };
  struct Reader {
    const char* file;
    void (*install)();
    std::vector<int> keys;  // Escape last
    const char* verb;       // "read", or "write" for a file only written (a cache, the log)
    int lines;
  } readers[] = {
      {"pal.bmp", install_game, {VK_ESCAPE}, "read", 1},
      {"palfile.dat", install_game, {VK_ESCAPE}, "write", 1},  // computed, then not written
      {"data/stage.dat", install_game, {VK_ESCAPE}, "read", 1},
      {"data/pic02.bmp", install_game, {VK_ESCAPE}, "read", 1},
      {"data/snd03.wav", install_game, {VK_ESCAPE}, "read", 1},
      {"report.txt", install_game, {VK_ESCAPE}, "write", 1},
      {"data/save.dat", install_game, {VK_DOWN, VK_SPACE, VK_ESCAPE}, "read", 1},  // CONTINUE
      // STAGE PLAY, then STAGE EDIT (which opens on new stages).
      {"usermap.dat", install_editor, {VK_SPACE, VK_DOWN, VK_SPACE, VK_ESCAPE}, "read", 2},
  };
  for (const Reader& r : readers)
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(r.file) + " as a " + k.what);
      GameHarness h(r.install);
      h.write_file("data/stage.dat", stage_text());
      h.remove_file(r.file);
      k.make(h.path(r.file));
      KeysInTurn keys{r.keys};
      h.each_frame = std::ref(keys);
      testing::internal::CaptureStderr();
      h.run(5000);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_FALSE(h.hit_limit);
      EXPECT_EQ(keys.next, r.keys.size());
      const bool through_link = r.verb == std::string("write");
      const std::string line =
          std::string("cannot ") + r.verb + " " + r.file + (through_link ? k.link : "") + ": " + k.reason + "\n";
      EXPECT_EQ(count_of(said, line), r.lines) << said;
      EXPECT_EQ(count_of(said, "\n"), r.lines) << said;
      if (std::string(k.what) == "link to a device") {
        EXPECT_TRUE(fs::is_symlink(h.path(r.file)));
      }
    }
}

TEST(MissingData, StartedFromAnotherFolderTheProgramWorksInItsOwn) {
  char name[] = "/tmp/vx-elsewhere-XXXXXX";
  const fs::path elsewhere = mkdtemp(name);
  {
    GameHarness h;  // the program's folder, with the data
    fs::current_path(elsewhere);
    Player player(h, {});
    testing::internal::CaptureStderr();
    h.run(5000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(said, "working in the program's folder " + h.folder()), 1) << said;
    EXPECT_EQ(count_of(said, "cannot read"), 0) << said;
    EXPECT_TRUE(h.exists("report.txt"));
    EXPECT_FALSE(fs::exists(elsewhere / "report.txt"));
    ASSERT_EQ(player.seen.size(), 1u);
    EXPECT_TRUE(rows_show_something(player.seen[0].frame, 30, 110));  // the heading picture
  }
  {
    // A working folder with data of its own is where the program works, whatever it lacks.
    GameHarness h;
    fs::create_directory(elsewhere / "data");
    fs::current_path(elsewhere);
    Player player(h, {});
    testing::internal::CaptureStderr();
    h.run(5000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(said, "working in"), 0) << said;
    EXPECT_EQ(count_of(said, "cannot read pal.bmp"), 1) << said;
    EXPECT_TRUE(fs::exists(elsewhere / "report.txt"));
  }
  std::error_code ignored;
  fs::remove_all(elsewhere, ignored);
}

}  // namespace
