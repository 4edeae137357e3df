// Every file the programs write, with each step of its replacement failing in turn: the old file
// stays as it was, no temporary file is left, the failure is reported, and the program goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "editor_script.h"
#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "player.h"
#include "stage_fixture.h"

namespace {

enum class Phase { none, create, write, flush, sync, rename };
const char* step_name(Phase s) {
  static const char* const names[] = {"none", "create", "write", "flush", "sync", "rename"};
  return names[static_cast<int>(s)];
}

// The steps of the system, except the chosen one fails for the file whose temporary name
// holds `target`; other files are written as usual.
struct Failure {
  Phase step = Phase::none;
  std::string target;
  FILE* file = nullptr;  // the target's temporary file while it is open
  int failures = 0;
};
Failure failure;

bool failing(Phase s, FILE* f) { return failure.step == s && f && f == failure.file; }
int fail() {
  ++failure.failures;
  errno = EIO;
  return -1;
}

const platform::ReplaceSteps failing_steps = {
    [](const char* path) -> FILE* {
      const bool target = std::strstr(path, failure.target.c_str()) != nullptr;
      if (target && failure.step == Phase::create) return fail(), nullptr;
      FILE* f = platform::system_replace_steps.create(path);
      if (target) failure.file = f;
      return f;
    },
    [](const void* data, size_t size, FILE* f) -> size_t {
      // Half the bytes reach the file before the disk fills up.
      if (!failing(Phase::write, f)) return platform::system_replace_steps.write(data, size, f);
      platform::system_replace_steps.write(data, size / 2, f);
      fail();
      errno = ENOSPC;
      return size / 2;
    },
    [](FILE* f) { return failing(Phase::flush, f) ? fail() : platform::system_replace_steps.flush(f); },
    [](FILE* f) { return failing(Phase::sync, f) ? fail() : platform::system_replace_steps.sync(f); },
    [](const char* from, const char* to) {
      const bool target = std::strstr(from, failure.target.c_str()) != nullptr;
      return target && failure.step == Phase::rename ? fail() : platform::system_replace_steps.rename(from, to);
    },
};

// A written file and the run that writes it: the file's earlier version (empty: none), the
// program, the script that makes it write, and whether the program went on as it should after
// the write (`failed`: the write failed).
struct Written {
  const char* name;
  const char* earlier;
  std::string old_bytes;
  void (*install)();
  std::function<void(GameHarness&)> script;
  std::function<bool(bool failed)> went_on;
};

std::vector<Written> written_files() {
  using namespace platform;
  // The game's rows: presses, then where play must be when the last of them has been made.
  auto game = [](const char* name, const char* earlier, std::string old, std::vector<Press> presses, int stage) {
    auto player = std::make_shared<std::unique_ptr<Player>>();
    return Written{name, earlier, std::move(old), install_game,
                   [player, presses](GameHarness& h) { *player = std::make_unique<Player>(h, presses); },
                   [player, stage](bool) {
                     const auto& seen = (*player)->seen;
                     return !seen.empty() && seen.back().stage == stage && seen.back().state == STATE_PLAY;
                   }};
  };
  // The editor stays on its stage with every edit when F6 fails, and is back in the menu when
  // it saved.
  auto last_state = std::make_shared<int32_t>(STATE_NEW_GAME);
  auto failed_notice = std::make_shared<bool>(false);
  auto script = std::make_shared<std::unique_ptr<EditorScript>>();
  Written editor_row{"usermap.dat", "usermap.dat", "", install_editor,
                     [script, last_state, failed_notice](GameHarness& h) {
                       *script = std::make_unique<EditorScript>(
                           h, open_editor() + std::vector<Step>{{{'7'}, 1}, {{VK_F6}, 1}, {{}, 1}});
                       (*script)->observe = [last_state, failed_notice](GameHarness&) {
                         *last_state = shell.game_state;
                         *failed_notice = *failed_notice || editor.save_failed;
                       };
                     },
                     [last_state, failed_notice](bool failed) {
                       return failed ? *last_state == STATE_EDITING && *failed_notice
                                     : *last_state == STATE_MENU && !*failed_notice;
                     }};
  std::ifstream shipped(VX_GEN_DIR "/usermap.dat", std::ios::binary);
  editor_row.old_bytes.assign(std::istreambuf_iterator<char>(shipped), {});
  return {
      // Clearing stage 1 saves, then stage 2 starts.
      game("data/save.dat", "data/save.dat", "1 20", {{When::menu, VK_SPACE}, {When::rest, VK_RIGHT}}, 2),
      // Written at the first start, when there is no cache; play starts anyway.
      game("palfile.dat", "palfile.dat", "", {{When::menu, VK_SPACE}}, 1),
      // F9 at the menu takes the next free number beside an earlier screenshot.
      game("scr0001.bmp", "scr0000.bmp", "an earlier screenshot", {{When::menu, VK_F9}, {When::menu, VK_SPACE}}, 1),
      // F6 in the editor, after a tile was placed.
      editor_row,
  };
}

class SaveFailureTest : public ::testing::TestWithParam<Phase> {
 protected:
  void TearDown() override {
    platform::set_replace_steps(nullptr);
    failure = Failure{};
  }
};

TEST_P(SaveFailureTest, OldFileKeptNoTemporaryLeftProgramGoesOn) {
  const Phase step = GetParam();
  std::map<int, FixtureStage> stages;
  stages[1].cells = {{2, 18, TILE_ITEM}};
  stages[2].cells = {{9, 18, TILE_ITEM}};
  for (const Written& w : written_files()) {
    SCOPED_TRACE(std::string(w.name) + ", failing step: " + step_name(step));
    ASSERT_FALSE(w.name == std::string("usermap.dat") && w.old_bytes.empty());
    GameHarness h(w.install);
    h.write_file("data/stage.dat", stage_file_text(stages));
    h.remove_file("palfile.dat");
    if (!w.old_bytes.empty()) h.write_file(w.earlier, w.old_bytes);
    failure = Failure{step, w.name};
    platform::set_replace_steps(&failing_steps);
    w.script(h);
    testing::internal::CaptureStderr();
    h.run(20000);
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::set_replace_steps(nullptr);

    EXPECT_FALSE(h.hit_limit);
    EXPECT_TRUE(w.went_on(step != Phase::none));
    const std::string name = w.name;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? h.folder() : h.path(name.substr(0, slash));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string().rfind(name.substr(slash + 1) + ".new", 0), 0u) << entry.path();
    const bool replaces = w.earlier == std::string(w.name);  // else the file is new beside an earlier one
    if (!w.old_bytes.empty() && (step != Phase::none || !replaces)) {
      EXPECT_EQ(h.read_file(w.earlier), w.old_bytes);
    }
    if (step == Phase::none) {
      EXPECT_TRUE(h.exists(w.name));
      EXPECT_NE(h.read_file(w.name), w.old_bytes);
      EXPECT_EQ(errors.find("cannot write"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(failure.failures, 1);
      if (!replaces || w.old_bytes.empty()) {
        EXPECT_FALSE(h.exists(w.name));
      }
      // Named as typed from the working folder, whichever file it is.
      EXPECT_NE(errors.find("cannot write " + std::string(w.name) + ": "), std::string::npos) << errors;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveFailureTest,
                         ::testing::Values(Phase::none, Phase::create, Phase::write, Phase::flush, Phase::sync, Phase::rename),
                         [](const auto& info) { return std::string(step_name(info.param)); });

}  // namespace
