// Every file the game writes, with each step of its replacement failing in turn: the old file
// stays as it was, no temporary file is left, the failure is reported, and play goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/world/world.h"
#include "game/game.h"
#include "game_harness.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "player.h"
#include "stage_fixture.h"

namespace {

enum class Step { none, create, write, flush, sync, rename };
const char* step_name(Step s) {
  static const char* const names[] = {"none", "create", "write", "flush", "sync", "rename"};
  return names[static_cast<int>(s)];
}

// The steps of the system, except the chosen one fails for the file whose temporary name
// holds `target`; other files are written as usual.
struct Failure {
  Step step = Step::none;
  std::string target;
  FILE* file = nullptr;  // the target's temporary file while it is open
  int failures = 0;
};
Failure failure;

bool failing(Step s, FILE* f) { return failure.step == s && f && f == failure.file; }
int fail() {
  ++failure.failures;
  errno = EIO;
  return -1;
}

const platform::ReplaceSteps failing_steps = {
    [](const char* path) -> FILE* {
      const bool target = std::strstr(path, failure.target.c_str()) != nullptr;
      if (target && failure.step == Step::create) return fail(), nullptr;
      FILE* f = platform::system_replace_steps.create(path);
      if (target) failure.file = f;
      return f;
    },
    [](const void* data, size_t size, FILE* f) -> size_t {
      // Half the bytes reach the file before the disk fills up.
      if (!failing(Step::write, f)) return platform::system_replace_steps.write(data, size, f);
      platform::system_replace_steps.write(data, size / 2, f);
      fail();
      errno = ENOSPC;
      return size / 2;
    },
    [](FILE* f) { return failing(Step::flush, f) ? fail() : platform::system_replace_steps.flush(f); },
    [](FILE* f) { return failing(Step::sync, f) ? fail() : platform::system_replace_steps.sync(f); },
    [](const char* from, const char* to) {
      const bool target = std::strstr(from, failure.target.c_str()) != nullptr;
      return target && failure.step == Step::rename ? fail() : platform::system_replace_steps.rename(from, to);
    },
};

// What each written file needs: the file as it was before the run (empty: none), the presses
// that make the game write it, and where play must have got to afterwards.
struct Written {
  const char* name;
  std::string old_bytes;
  std::vector<Press> presses;
  int stage_after;
};

std::vector<Written> written_files() {
  using namespace platform;
  return {
      // Clearing stage 1 saves, then stage 2 starts.
      {"data/save.dat", "1 20", {{When::menu, VK_SPACE}, {When::rest, VK_RIGHT}}, 2},
      // Written at the first start, when there is no cache; play starts anyway.
      {"palfile.dat", "", {{When::menu, VK_SPACE}}, 1},
      // F9 at the menu takes the next free number beside an earlier screenshot.
      {"scr0001.bmp", "an earlier screenshot", {{When::menu, VK_F9}, {When::menu, VK_SPACE}}, 1},
  };
}

class SaveFailureTest : public ::testing::TestWithParam<Step> {
 protected:
  void TearDown() override {
    platform::set_replace_steps(nullptr);
    failure = Failure{};
  }
};

TEST_P(SaveFailureTest, OldFileKeptNoTemporaryLeftPlayGoesOn) {
  const Step step = GetParam();
  std::map<int, FixtureStage> stages;
  stages[1].cells = {{2, 18, TILE_ITEM}};
  stages[2].cells = {{9, 18, TILE_ITEM}};
  for (const Written& w : written_files()) {
    SCOPED_TRACE(std::string(w.name) + ", failing step: " + step_name(step));
    GameHarness h;
    h.write_file("data/stage.dat", stage_file_text(stages));
    const std::string earlier = std::string(w.name) == "scr0001.bmp" ? "scr0000.bmp" : w.name;
    h.remove_file("palfile.dat");
    if (!w.old_bytes.empty()) h.write_file(earlier, w.old_bytes);
    failure = Failure{step, w.name};
    platform::set_replace_steps(&failing_steps);
    Player player(h, w.presses);
    testing::internal::CaptureStderr();
    h.run(20000);
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::set_replace_steps(nullptr);

    EXPECT_FALSE(h.hit_limit);
    ASSERT_FALSE(player.seen.empty());
    EXPECT_EQ(player.seen.back().stage, w.stage_after);
    EXPECT_EQ(player.seen.back().state, STATE_PLAY);
    EXPECT_FALSE(h.exists(std::string(w.name) + ".new"));
    const bool replaces = earlier == w.name;  // else the file is new beside an earlier one
    if (!w.old_bytes.empty() && (step != Step::none || !replaces)) {
      EXPECT_EQ(h.read_file(earlier), w.old_bytes);
    }
    if (step == Step::none) {
      EXPECT_TRUE(h.exists(w.name));
      EXPECT_NE(h.read_file(w.name), w.old_bytes);
      EXPECT_EQ(errors.find("cannot write"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(failure.failures, 1);
      if (!replaces || w.old_bytes.empty()) {
        EXPECT_FALSE(h.exists(w.name));
      }
      EXPECT_NE(errors.find(std::string("cannot write ")), std::string::npos) << errors;
      EXPECT_NE(errors.find(std::string(w.name) + ": "), std::string::npos) << errors;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveFailureTest,
                         ::testing::Values(Step::none, Step::create, Step::write, Step::flush, Step::sync, Step::rename),
                         [](const auto& info) { return std::string(step_name(info.param)); });

}  // namespace
