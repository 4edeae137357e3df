// Saving with F6 and what the saved file holds: the clean-up, the exact bytes, a failed write,
// hand-made values, and playing what was saved to the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "editor_script.h"
#include "frame_fixture.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "slot_picture.h"
#include "tests/support/immutable_file.h"
#include "tools/stage_solver/stage_solver.h"

namespace {

using namespace platform;

bool cooled() { return editor.editor_cooldown <= 0; }
std::vector<Step> presses(std::vector<int> keys, int times = 1) {
  return std::vector<Step>(static_cast<size_t>(times), Step{std::move(keys), 1, cooled});
}
const std::vector<Step> save = {{{VK_F6}, 1}, {{}, 1}};

std::string shipped_user_file() {
  std::ifstream in(VX_GEN_DIR "/usermap.dat", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the file says of stage s: start, turns and the 400 codes, read as numbers.
struct FileStage {
  int start_x, start_y, turns[3];
  int cells[20][20];  // [y][x]
};
std::vector<FileStage> parse(const std::string& text, int* lock) {
  std::istringstream in(text);
  std::vector<FileStage> stages(EDITOR_STAGES);
  for (FileStage& s : stages) {
    in >> s.start_x >> s.start_y >> s.turns[0] >> s.turns[1] >> s.turns[2];
    for (auto& row : s.cells)
      for (int& c : row) in >> c;
  }
  in >> *lock;
  return stages;
}

TEST(EditorSave, F6CleansUpTheStartOfEveryStageThenWritesAndLeaves) {
  // Floors: 1, 5 and 6 stay; anything else becomes a wall. Stage 4's start is on row 29: its
  // floor lies outside the editable area and is not written.
  struct Case {
    int stage;
    int32_t start_cell, floor, want_floor;
    int start_y;
  };
  const Case cases[] = {{1, 2, 0, 1, 5}, {2, 4, 5, 5, 5}, {3, 1, 6, 6, 5}, {4, 9, 7, 1, 19},
                        {5, 0, 1, 1, 5}, {6, 3, 8, 1, 5}, {7, 0, 9, 1, 5}, {8, 0, 2, 1, 5}};
  std::vector<std::pair<int, UserStage>> stages;
  for (const Case& c : cases) {
    UserStage s;
    s.start_x = 7;
    s.start_y = c.start_y;
    s.cells = {{7, c.start_y, c.start_cell}};
    if (c.start_y < 19) s.cells.push_back({7, c.start_y + 1, c.floor});
    stages.push_back({c.stage, s});
  }
  GameHarness h(install_editor);
  h.write_file("usermap.dat", user_file_text(stages));
  EditorScript script(h, open_editor() + save);
  h.run(200);
  EXPECT_EQ(script.last_state, STATE_MENU);
  int lock = -1;
  const std::vector<FileStage> saved = parse(h.read_file("usermap.dat"), &lock);
  EXPECT_EQ(lock, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    const FileStage& s = saved[c.stage - 1];
    EXPECT_EQ(s.cells[c.start_y][7], 0);
    if (c.start_y < 19) {
      EXPECT_EQ(s.cells[c.start_y + 1][7], c.want_floor);
    }
  }
  // Stage 4's floor was set in memory, in row 30.
  EXPECT_EQ(world.stage_store[4][17][30], TILE_WALL);
  // Stages 9 and 10 (F3's) are floored at their start (10, 10) too.
  EXPECT_EQ(saved[8].cells[11][10], 1);
  EXPECT_EQ(saved[9].cells[11][10], 1);
}

TEST(EditorSave, KeysHeldWithF6ActAfterTheWriteAndAreNotSaved) {
  GameHarness h(install_editor);
  h.write_file("usermap.dat", user_file_text({}));
  EditorScript script(h, open_editor() + std::vector<Step>{{{VK_F6, '4', 'C'}, 1}, {{}, 1}});
  h.run(200);
  EXPECT_EQ(stored(1, 10, 10), 4);
  EXPECT_EQ(world.stage_turns[1][0], 1);
  int lock = -1;
  const std::vector<FileStage> saved = parse(h.read_file("usermap.dat"), &lock);
  EXPECT_EQ(saved[0].cells[10][10], 0);
  EXPECT_EQ(saved[0].turns[0], 0);
}

TEST(EditorSave, SavedFileIsByteExactAndReadsBackTheSame) {
  // The shipped file is written the same way: opening it and saving gives it back unchanged.
  const std::string shipped = shipped_user_file();
  ASSERT_FALSE(shipped.empty());
  GameHarness h(install_editor);
  h.write_file("usermap.dat", shipped);
  EditorScript script(h, open_editor() + save + open_editor() + save);
  h.run(400);
  const std::string written = h.read_file("usermap.dat");
  size_t same = 0;
  while (same < written.size() && same < shipped.size() && written[same] == shipped[same]) ++same;
  EXPECT_TRUE(written == shipped) << "first difference at byte " << same << " of " << written.size();
  // 211 lines, each ended by CR LF; the trailer's sentence in code page 932.
  size_t lines = 0, bare = 0;
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i] == '\n') {
      ++lines;
      bare += i == 0 || written[i - 1] != '\r';
    }
  EXPECT_EQ(lines, 211u);
  EXPECT_EQ(bare, 0u);
  char trailer[128];
  const size_t n = utf8_to_cp932("0 このマップは（　　　　）によって作成されました\r\n", trailer, sizeof trailer);
  ASSERT_GT(written.size(), n);
  EXPECT_EQ(written.substr(written.size() - n), std::string(trailer, n));
}

TEST(EditorSave, TheAuthorsWordsAfterTheLockAreSavedAgain) {
  auto cp932 = [](const char* utf8) {
    char bytes[256];
    return std::string(bytes, utf8_to_cp932(utf8, bytes, sizeof bytes));
  };
  const std::string blank = cp932("このマップは（　　　　）によって作成されました");
  const std::string named = cp932("このマップは（ＴＡＲＯ）によって作成されました");
  const std::string records = user_file_text({}, "");
  struct Case {
    const char* name;
    std::string trailer;  // after the ten records
    std::string saved;    // the saved file's last line
  };
  const Case cases[] = {
      {"a name", "0 " + named + "\r\n", "0 " + named + "\r\n"},
      {"words on a line of their own stay out", "0\r\nsomething else\r\n", "0 " + blank + "\r\n"},
      {"white space after the lock, no line end", "0 \t words  ", "0 words  \r\n"},
      {"no trailer", "", "0 " + blank + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    h.write_file("usermap.dat", records + c.trailer);
    EditorScript script(h, open_editor() + save);
    h.run(200);
    EXPECT_EQ(script.last_state, STATE_MENU);
    const std::string written = h.read_file("usermap.dat");
    ASSERT_GT(written.size(), c.saved.size());
    EXPECT_EQ(written.substr(written.size() - c.saved.size()), c.saved);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 211);
  }
}

// What F6 does to a file that was not read whole: renames it aside under a name that no later
// save takes, says so beside the stage number and on standard error, then writes the stages.
// (We run as root, so a file we may not read is made here as a folder or a pipe of that name.)
TEST(EditorSave, AFileNotReadWholeIsKeptAsideAtTheFirstSave) {
  namespace fs = std::filesystem;
  UserStage walled;
  walled.cells = {{3, 4, 1}, {5, 6, 2}, {10, 11, 1}};
  const std::string whole = user_file_text({{1, walled}, {5, walled}});
  std::string utf16 = "\xff\xfe";
  for (char c : whole) utf16 += std::string{c, '\0'};
  std::string garbled = whole;
  size_t line_51 = 0;
  for (int line = 1; line < 51; ++line) line_51 = garbled.find('\n', line_51) + 1;
  garbled.insert(line_51 + 4, std::string("\0\xff\xfe#?", 5));
  const std::string records = user_file_text({{1, walled}, {5, walled}}, "");
  // Words of 5,001 bytes: a half-width letter, then two-byte characters, so a cut at the
  // editor's limit would fall inside one.
  std::string long_words = "0 a";
  for (int i = 0; i < 2500; ++i) long_words += "\x82\xa0";
  UserStage huge = walled;
  huge.cells.push_back({7, 7, int64_t{1} << 40});
  const std::string kept_line = "usermap.dat was not read whole: its old bytes are kept as usermap.dat.kept1\n";
  struct Case {
    const char* name;
    std::string bytes;  // the file (none: made by `make`)
    std::function<void(GameHarness&)> make;
    bool kept;           // renamed aside as usermap.dat.kept1
    const char* notice;  // the words beside the stage number (their fixture), if any
  };
  const Case cases[] = {
      {"a folder", "",
       [](GameHarness& h) {
         fs::create_directory(h.path("usermap.dat"));
         h.write_file("usermap.dat/mine", "x");
       },
       true, "UNREAD IS KEPT"},
      {"a named pipe", "", [](GameHarness& h) { ASSERT_EQ(::mkfifo(h.path("usermap.dat").c_str(), 0644), 0); }, true,
       "UNREAD IS KEPT"},
      {"no numbers", "stages drawn by hand\n", nullptr, true, "DAMAGED IS KEPT"},
      {"UTF-16", utf16, nullptr, true, "DAMAGED IS KEPT"},
      {"garbage in line 51", garbled, nullptr, true, "DAMAGED IS KEPT"},
      {"cut short", whole.substr(0, 3000), nullptr, true, "DAMAGED IS KEPT"},
      {"something else where the lock belongs", records + "zero\r\n", nullptr, true, "DAMAGED IS KEPT"},
      {"a number beyond 32 bits", user_file_text({{1, huge}}), nullptr, true, "DAMAGED IS KEPT"},
      {"lines after the last one", records + "0 by me\r\nand my notes\r\n", nullptr, true, "DAMAGED IS KEPT"},
      {"words longer than the editor keeps", records + long_words + "\r\n", nullptr, true, "DAMAGED IS KEPT"},
      {"whole", whole, nullptr, false, "none"},
      {"whole, without the lock", records, nullptr, false, "none"},
      {"empty", "", [](GameHarness& h) { h.write_file("usermap.dat", ""); }, false, "none"},
      {"missing", "", [](GameHarness&) {}, false, "none"},
  };
  // After F6 the pointer stays on STAGE EDIT.
  const std::vector<Step> reopen = {{{VK_SPACE}, 1}, {{}, 1, editing}};
  Fixture fixture("kept_notices");
  std::map<std::string, CapturedFrame> notices;  // the first frame that showed each notice
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    if (c.make) c.make(h);
    else h.write_file("usermap.dat", c.bytes);
    // A name taken already is passed over and left as it is.
    h.write_file("usermap.dat.kept2", "someone's");
    CapturedFrame shown;
    EditorScript script(h, open_editor() +
                               std::vector<Step>{{{},
                                                  1,
                                                  [&] {
                                                    shown = h.host.frames.back();
                                                    return true;
                                                  }}} +
                               save + reopen + save);
    testing::internal::CaptureStderr();
    h.run(600);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.last_state, STATE_MENU);
    // The notice's strip left of the stage number.
    if (!notices.count(c.notice)) {
      notices[c.notice] = shown;
      fixture.add(c.notice, shown, 210, 40, 38, 20);
    }
    int differing = 0;
    for (int y = 40; y < 60; ++y)
      for (int x = 210; x < 248; ++x) differing += frame_at(shown, x, y) != frame_at(notices[c.notice], x, y);
    EXPECT_EQ(differing, 0) << "not the notice " << c.notice;
    EXPECT_EQ(said.find(kept_line) != std::string::npos, c.kept) << said;
    EXPECT_EQ(fs::exists(fs::symlink_status(h.path("usermap.dat.kept1"))), c.kept);
    if (c.kept && !c.make) {
      EXPECT_EQ(h.read_file("usermap.dat.kept1"), c.bytes);
    }
    if (c.name == std::string("a folder")) {
      EXPECT_EQ(h.read_file("usermap.dat.kept1/mine"), "x");
    }
    if (c.name == std::string("a named pipe")) {
      EXPECT_TRUE(fs::is_fifo(h.path("usermap.dat.kept1")));
    }
    EXPECT_EQ(h.read_file("usermap.dat.kept2"), "someone's") << "the second save found a whole file";
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.path("usermap.dat.kept3"))));
    int lock = -1;
    const std::string saved = h.read_file("usermap.dat");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 211);
    parse(saved, &lock);
    EXPECT_EQ(lock, 0);
  }
  EXPECT_TRUE(fixture.matches());
}

// A link to a damaged file stays a link: the file it names is kept aside beside itself, and the
// stages are written to that name again.
TEST(EditorSave, ALinkToAFileNotReadWholeStaysAndItsFileIsKeptBesideIt) {
  namespace fs = std::filesystem;
  GameHarness h(install_editor);
  const std::string damaged = user_file_text({}).substr(0, 2000);
  fs::create_directory(h.path("stages"));
  h.write_file("stages/mine.dat", damaged);
  fs::permissions(h.path("stages/mine.dat"), fs::perms(0640));
  fs::create_symlink("stages/mine.dat", h.path("usermap.dat"));
  EditorScript script(h, open_editor() + save);
  testing::internal::CaptureStderr();
  h.run(200);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(script.last_state, STATE_MENU);
  EXPECT_TRUE(fs::is_symlink(h.path("usermap.dat")));
  EXPECT_EQ(h.read_file("stages/mine.dat.kept1"), damaged);
  const std::string saved = h.read_file("stages/mine.dat");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 211);
  EXPECT_EQ(fs::status(h.path("stages/mine.dat")).permissions(), fs::perms(0640)) << "the file's own mode";
  EXPECT_NE(said.find("usermap.dat was not read whole: its old bytes are kept as stages/mine.dat.kept1\n"),
            std::string::npos)
      << said;
}

// When the file is not to be renamed aside (write-protected, as the replacement refuses it), cannot
// be (immutable: root cannot rename it either) or is not the user's to move (what a link names
// that is not a plain file: a pipe, a folder, a device such as /dev/zero alike), nothing is moved
// or written over: SAVE FAILED shows, every edit stays, and standard error says why.
TEST(EditorSave, AFileThatCannotBeKeptAsideIsNotWrittenOver) {
  namespace fs = std::filesystem;
  const std::string damaged = "stages drawn by hand\n";
  struct Case {
    const char* name;
    // Puts the file in place; false when this file system cannot hold the case.
    std::function<bool(GameHarness&)> place;
    // What must be as it was after the failed save.
    std::function<void(GameHarness&)> unchanged;
    const char* why;
  };
  const auto damaged_file = [&](GameHarness& h) { EXPECT_EQ(h.read_file("usermap.dat"), damaged); };
  const auto linked = [](const char* kind) {
    return [kind](GameHarness& h) {
      EXPECT_TRUE(fs::is_symlink(h.path("usermap.dat")));
      const std::string target = h.path("elsewhere/thing");
      EXPECT_TRUE(std::string(kind) == "pipe" ? fs::is_fifo(target) : fs::is_directory(target));
      EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".kept1")));
    };
  };
  const auto link_to = [](const char* kind) {
    return [kind](GameHarness& h) {
      fs::create_directory(h.path("elsewhere"));
      const std::string target = h.path("elsewhere/thing");
      const bool made =
          std::string(kind) == "pipe" ? ::mkfifo(target.c_str(), 0600) == 0 : fs::create_directory(target);
      fs::create_symlink("elsewhere/thing", h.path("usermap.dat"));
      return made;
    };
  };
  const Case cases[] = {
      {"write-protected",
       [&](GameHarness& h) {
         h.write_file("usermap.dat", damaged);
         fs::permissions(h.path("usermap.dat"), fs::perms(0444));
         return true;
       },
       damaged_file, "it is write-protected (mode 444)"},
      {"immutable",
       [&](GameHarness& h) {
         h.write_file("usermap.dat", damaged);
         return set_immutable(h.path("usermap.dat"), true);
       },
       damaged_file, "Operation not permitted"},
      {"a link to a pipe", link_to("pipe"), linked("pipe"), "it is a link to a named pipe, not a plain file"},
      {"a link to a folder", link_to("folder"), linked("folder"), "it is a link to a folder, not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    if (!c.place(h)) {
      std::printf("%s: not on this file system, that case is left out\n", c.name);
      continue;
    }
    // Beside the start of the new stage, which F6 empties.
    EditorScript script(h, open_editor() + presses({VK_RIGHT}) + presses({'7'}) + save);
    int32_t edit_after_failure = -1;
    script.observe = [&](GameHarness&) {
      if (editor.save_failed) edit_after_failure = stored(1, 11, 10);
    };
    testing::internal::CaptureStderr();
    h.run(200);
    const std::string said = testing::internal::GetCapturedStderr();
    if (std::string(c.name) == "immutable") set_immutable(h.path("usermap.dat"), false);
    EXPECT_EQ(script.last_state, STATE_EDITING);
    EXPECT_EQ(edit_after_failure, 7);
    c.unchanged(h);
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.path("usermap.dat.kept1"))));
    EXPECT_NE(said.find(std::string("cannot keep usermap.dat aside before writing over it: ") + c.why + "\n"),
              std::string::npos)
        << said;
  }
}

// The author's words are kept as they stand up to 4,095 bytes; longer ones are cut after the
// last whole character that fits, and standard error says so.
TEST(EditorSave, LongWordsAfterTheLockAreCutOnlyBetweenCharacters) {
  const std::string records = user_file_text({}, "");
  const std::string two_byte = "\x82\xa0";  // a hiragana letter
  struct Case {
    const char* name;
    std::string words;
    std::string saved;  // the words in the saved file
    bool said;          // the cut named on standard error
  };
  std::string fits = "a";
  while (fits.size() + 2 <= 4095) fits += two_byte;  // 4,095 bytes
  const Case cases[] = {
      {"a name", "TARO", "TARO", false},
      {"4,095 bytes", fits, fits, false},
      {"4,096 bytes, the last character whole", fits + "b", fits, true},
      {"a cut inside a character", "ab" + fits.substr(1), "ab" + fits.substr(1, fits.size() - 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h(install_editor);
    h.write_file("usermap.dat", records + "0 " + c.words + "\r\n");
    EditorScript script(h, open_editor() + save);
    testing::internal::CaptureStderr();
    h.run(200);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string written = h.read_file("usermap.dat");
    ASSERT_GT(written.size(), c.saved.size() + 4);
    EXPECT_EQ(written.substr(written.size() - c.saved.size() - 4), "0 " + c.saved + "\r\n");
    EXPECT_EQ(said.find("longer than the editor keeps") != std::string::npos, c.said) << said;
  }
}

// A file whose first start is in the corner, away from the cursor's cell (10, 10).
std::string corner_start_file() {
  UserStage s;
  s.start_x = s.start_y = 0;
  return user_file_text({{1, s}});
}

// File replacement whose chosen step fails, counting the attempts.
int attempts = 0;
int failing_step = 0;  // 0 create (a read-only folder), 1 write (a full disk), 2 sync, 3 rename
// Only the user stage file fails; other files (the colour-table cache of a first start) go
// through untouched.
FILE* user_new_file = nullptr;
bool user_file(FILE* file) { return file && file == user_new_file; }
FILE* create_counted(const char* path) {
  if (std::string(path).find("usermap.dat") == std::string::npos) return platform::system_replace_steps.create(path);
  ++attempts;
  if (failing_step == 0) {
    errno = EROFS;
    return nullptr;
  }
  return user_new_file = platform::system_replace_steps.create(path);
}
size_t write_failing(const void* data, size_t size, FILE* file) {
  if (failing_step != 1 || !user_file(file)) return platform::system_replace_steps.write(data, size, file);
  errno = ENOSPC;
  return size / 2;
}
int sync_failing(FILE* file) {
  if (failing_step != 2 || !user_file(file)) return platform::system_replace_steps.sync(file);
  errno = EIO;
  return -1;
}
int rename_failing(const char* from, const char* to) {
  if (failing_step != 3 || std::string(to).find("usermap.dat") == std::string::npos)
    return platform::system_replace_steps.rename(from, to);
  errno = EACCES;
  return -1;
}
const platform::ReplaceSteps failing_steps = {create_counted, write_failing, platform::system_replace_steps.flush,
                                              sync_failing, rename_failing};

TEST(EditorSave, FailedWriteKeepsTheOldFileAndEveryEditAndCanBeRetried) {
  const std::string old = corner_start_file();
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    failing_step = step;
    attempts = 0;
    GameHarness h(install_editor);
    h.write_file("usermap.dat", old);
    int32_t state_after_failure = -1;
    std::string file_after_failure;
    int attempts_while_held = 0;
    bool notice_seen = false;
    // F6 held for five passes while writing fails; then, released and pressed again, it works.
    EditorScript script(h, open_editor() + presses({'7'}) + std::vector<Step>{{{VK_F6}, 5}, {{}, 1, [&] {
                                                                 state_after_failure = shell.game_state;
                                                                 file_after_failure = h.read_file("usermap.dat");
                                                                 attempts_while_held = attempts;
                                                                 platform::set_replace_steps(nullptr);
                                                                 return true;
                                                               }}} + save);
    script.observe = [&](GameHarness&) { notice_seen = notice_seen || editor.save_failed; };
    platform::set_replace_steps(&failing_steps);
    h.run(400);
    platform::set_replace_steps(nullptr);
    EXPECT_EQ(state_after_failure, STATE_EDITING);
    EXPECT_EQ(file_after_failure, old);
    EXPECT_FALSE(h.exists("usermap.dat.new"));
    EXPECT_EQ(attempts_while_held, 1);
    EXPECT_TRUE(notice_seen);
    // The retry saved the edit that the failure kept.
    int lock = -1;
    EXPECT_EQ(parse(h.read_file("usermap.dat"), &lock)[0].cells[10][10], 7);
    EXPECT_EQ(script.last_state, STATE_MENU);
    EXPECT_EQ(editor.save_failed, 0);
  }
}

// Through the file system: F6 keeps the file's mode and a link to it, refuses a write-protected
// file (SAVE FAILED, every edit kept), and is not stopped by what lies under the old temporary name.
TEST(EditorSave, F6KeepsModeAndLinkAndRefusesAWriteProtectedFile) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> prepare;
    const char* file;  // the file that holds the stages (the link's target for a link)
    fs::perms mode;    // its mode after the save
    bool saved;
    const char* said;  // the line on standard error, if any
  };
  const Case cases[] = {
      {"mode 600", [](GameHarness& h) { fs::permissions(h.path("usermap.dat"), fs::perms(0600)); }, "usermap.dat",
       fs::perms(0600), true, nullptr},
      {"link to a shared folder",
       [](GameHarness& h) {
         fs::create_directory(h.path("shared"));
         fs::rename(h.path("usermap.dat"), h.path("shared/usermap.dat"));
         fs::create_symlink("shared/usermap.dat", h.path("usermap.dat"));
       },
       "shared/usermap.dat", fs::perms(0644), true, nullptr},
      {"write-protected", [](GameHarness& h) { fs::permissions(h.path("usermap.dat"), fs::perms(0444)); },
       "usermap.dat", fs::perms(0444), false, "cannot write usermap.dat: it is write-protected (mode 444)\n"},
      {"folder under the old temporary name", [](GameHarness& h) { fs::create_directory(h.path("usermap.dat.new")); },
       "usermap.dat", fs::perms(0644), true, nullptr},
  };
  const std::string old = corner_start_file();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness h(install_editor);
    h.write_file("usermap.dat", old);
    fs::permissions(h.path("usermap.dat"), fs::perms(0644));
    c.prepare(h);
    bool notice_seen = false;
    EditorScript script(h, open_editor() + presses({'7'}) + save);
    script.observe = [&](GameHarness&) { notice_seen = notice_seen || editor.save_failed; };
    testing::internal::CaptureStderr();
    h.run(200);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.last_state, c.saved ? STATE_MENU : STATE_EDITING);
    EXPECT_EQ(notice_seen, !c.saved);
    EXPECT_EQ(stored(1, 10, 10), 7);
    int lock = -1;
    EXPECT_EQ(parse(h.read_file(c.file), &lock)[0].cells[10][10], c.saved ? 7 : 0);
    EXPECT_EQ(fs::status(h.path(c.file)).permissions() & fs::perms::all, c.mode);
    EXPECT_EQ(fs::is_symlink(h.path("usermap.dat")), std::string(c.file) != "usermap.dat");
    EXPECT_EQ(said, c.said ? c.said : "");
  }
}

TEST(EditorSave, HandMadeValuesOutsideTheRangesNeitherCrashNorLeak) {
  UserStage wild;
  wild.start_x = -2147483647;
  wild.start_y = 2147483647;
  wild.turns[0] = 2147483647;
  wild.turns[1] = -5;
  wild.turns[2] = 11;
  wild.cells = {{0, 0, -1}, {1, 0, 10}, {2, 0, 2147483647}, {3, 0, -2147483647}, {4, 0, 99999999999}};
  UserStage edge;
  edge.start_x = 19;
  edge.start_y = 25;
  edge.turns[0] = 100;
  const std::string file = user_file_text({{1, wild}, {2, edge}});
  for (bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "editing" : "playing");
    GameHarness h(install_editor);
    h.write_file("usermap.dat", file);
    std::vector<Step> steps = edit ? open_editor() + presses({'C'}) + presses({'X'}) + presses({VK_F2}) +
                                         presses({VK_F5}) + presses({VK_F6})
                                   : open_play() + std::vector<Step>{{{}, 20}, {{'X'}, 1}, {{}, 20}, {{'C'}, 1}, {{}, 20}};
    EditorScript script(h, steps + std::vector<Step>{{{}, 2}});
    h.run(3000);
    EXPECT_FALSE(h.hit_limit);
    if (edit) {
      EXPECT_EQ(world.stage_turns[1][0], 0);  // above 10: C wraps to 0
      EXPECT_EQ(world.stage_turns[1][1], -4);
      EXPECT_EQ(script.last_state, STATE_MENU);
    }
  }
}

// Keys of the solver's actions.
int key_of(char action) { return action == 'L' ? VK_LEFT : action == 'R' ? VK_RIGHT : action; }

TEST(EditorSave, EditedStageSavedProvedAndPlayedToTheEnd) {
  // Stage 1 becomes a room of three cells, start in the middle, an item to the right:
  //   row 9:  . 1 1 1 .
  //   row 10: 1 . S 2 1
  //   row 11: . 1 1 1 .     (the start's floor is F6's)
  // The other nine stay the shipped ones.
  std::vector<Step> steps = open_editor() + presses({VK_F3}) + presses({'X'});  // no half turns
  int cx = 10, cy = 10;  // the cursor's inner cell as the steps leave it
  auto to = [&](int x, int y) {
    std::vector<Step> s;
    for (; cx < x; ++cx) s = s + presses({VK_RIGHT});
    for (; cx > x; --cx) s = s + presses({VK_LEFT});
    for (; cy < y; ++cy) s = s + presses({VK_DOWN});
    for (; cy > y; --cy) s = s + presses({VK_UP});
    return s;
  };
  const std::tuple<int, int, int> cells[] = {{9, 9, 1}, {10, 9, 1}, {11, 9, 1}, {8, 10, 1}, {11, 10, 2},
                                            {12, 10, 1}, {9, 11, 1}, {11, 11, 1}};
  for (auto [x, y, code] : cells) steps = steps + to(x, y) + presses({'0' + code});
  steps = steps + save;
  GameHarness edit(install_editor);
  edit.write_file("usermap.dat", shipped_user_file());
  EditorScript script(edit, steps);
  edit.run(5000);
  ASSERT_EQ(script.last_state, STATE_MENU);
  const std::string saved = edit.read_file("usermap.dat");
  // In the run's own folder: suites of other checkouts may run this test at the same time.
  const std::string saved_path = edit.path("saved-usermap.dat");
  { std::ofstream(saved_path, std::ios::binary) << saved; }

  // The solver proves every stage of the file zolbrook wrote.
  const std::string command = std::string(VX_STAGE_SOLVER) + " " + saved_path + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "stage-solver refused " << saved_path;
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  ASSERT_TRUE(stages::read_stage_file(saved_path, stages::Format::automatic, set, errors));
  ASSERT_EQ(set.stages.size(), size_t(EDITOR_STAGES));
  EXPECT_EQ(stages::solution_actions(set.stages[0]), "R");

  // STAGE PLAY plays the ten stages with those solutions, shows the banner and ends with 1.
  GameHarness play(install_editor);
  play.write_file("usermap.dat", saved);
  play.frame_ms = 50;
  int current = 0, held = 0, menu_passes = 0;
  size_t next = 0;
  std::string moves;
  play.each_frame = [&](GameHarness& g, int) {
    menu_passes = in_menu() ? menu_passes + 1 : 0;
    if (held > 0 && --held > 0) return;
    g.host.release_all_keys();
    if (menu_passes >= 2) {
      g.host.set_key(VK_SPACE, true);
      held = 1;
      return;
    }
    if (!GameHarness::at_rest()) return;
    if (world.stage_number != current) {
      current = world.stage_number;
      moves = stages::solution_actions(set.stages[current - 1]);
      next = 0;
    }
    if (next < moves.size()) {
      g.host.set_key(key_of(moves[next++]), true);
      held = 1;
    }
  };
  bool banner = false;
  Picture closing_picture;
  play.each_wait = [&](GameHarness& g) {
    if (world.stage_number > EDITOR_STAGES) {
      banner = true;
      if (!closing_picture.width) closing_picture = copy_slot(7);
      g.host.set_key(VK_SPACE, true);
    }
  };
  const int code = play.run(100000);
  EXPECT_FALSE(play.hit_limit);
  EXPECT_TRUE(banner);
  EXPECT_EQ(code, 1);
  // The closing frame (the last before the shutdown's): the top strip of the closing picture
  // across the middle of a cleared screen.
  ASSERT_GE(closing_picture.height, 80);
  ASSERT_GE(play.host.frames.size(), 2u);
  const platform::CapturedFrame& closing = play.host.frames[play.host.frames.size() - 2];
  EXPECT_EQ(differences(closing, 0, 80, closing_picture, 0, 0, 320, 80), 0);
  int lit = 0;
  for (int y : {0, 79, 160, 239})
    for (int x = 0; x < 320; ++x) lit += frame_at(closing, x, y) != 0;
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(play.read_file("usermap.dat"), saved);
  std::filesystem::remove(saved_path);
}

}  // namespace
