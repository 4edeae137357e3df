// The verdict right of the F8 label: what the editor says of the stage on screen, read off the
// screen, for stages from a file, a stage built with the keys and the shipped stages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor/verdict.h"
#include "editor_script.h"
#include "frame_fixture.h"
#include "stage_solver.h"

namespace {

using namespace platform;

// The verdict's line: right of "F 8：　－" to the screen's edge, one row of the 10-pixel face.
constexpr int LINE_X = 266, LINE_Y = 165, LINE_W = 54, LINE_H = 11;

bool settled() { return verdict.kind != VERDICT_NONE && verdict.kind != VERDICT_CHECKING; }

// Pixels that differ between two frames in the editor's right-hand column, outside the
// verdict's line and the turn counts (the map and the palette change with the stage).
int changed_beside_the_line(const CapturedFrame& a, const CapturedFrame& b) {
  int count = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 210; x < 320; ++x) {
      const bool line = x >= LINE_X && y >= LINE_Y && y < LINE_Y + LINE_H;
      const bool counts = x >= 295 && x < 305 && y >= 196;
      count += !line && !counts && frame_at(a, x, y) != frame_at(b, x, y);
    }
  return count;
}

// Opens the editor on the file and keeps the frame shown once the verdict has settled (the
// pass after the one that drew it), after the first frame drawn while it was still checking,
// if there was one.
std::vector<CapturedFrame> settled_frame(GameHarness& h) {
  std::vector<CapturedFrame> frames;
  EditorScript script(h, open_editor() + std::vector<Step>{{{}, 1, [] { return settled(); }}, {{}, 2}});
  int settled_passes = 0;
  bool checking_drawn = false, checking_taken = false;
  script.observe = [&](GameHarness& run) {
    if (checking_drawn && !checking_taken) {
      frames.push_back(run.host.frames.back());
      checking_taken = true;
    }
    checking_drawn = editing() && verdict.kind == VERDICT_CHECKING;
    settled_passes = editing() && settled() ? settled_passes + 1 : 0;
    if (settled_passes == 2) frames.push_back(run.host.frames.back());
  };
  h.run(3000);
  return frames;
}

UserStage on_a_floor(std::vector<std::tuple<int, int, int64_t>> cells) {
  UserStage s;
  s.turns[1] = 0;
  for (int x = 0; x < 20; ++x) s.cells.emplace_back(x, 11, 1);
  s.cells.insert(s.cells.end(), cells.begin(), cells.end());
  return s;
}

TEST(EditorVerdict, SaysOfEachStageWhatStagePlayWillMakeOfIt) {
  struct Case {
    const char* words;
    UserStage stage;
  };
  std::vector<Case> cases = {
      {"CLEAR IN 3", on_a_floor({{13, 10, 2}})},                // three steps right
      {"CAN'T CLEAR", on_a_floor({{12, 10, 1}, {13, 10, 2}})},  // a wall in the way, no turns
      {"CLEAR IN 3 (a wall on the start, which F6 empties)", on_a_floor({{10, 10, 1}, {13, 10, 2}})},
      {"START: WALL", on_a_floor({{19, 10, 1}, {13, 10, 2}})},  // start beyond the area, moved on to a wall
      {"ITEMS: 12/9", on_a_floor({})},
      {"TOO COMPLEX", on_a_floor({{13, 10, 2}, {0, 0, 5}})},  // more switches than a state holds
      {"TOO COMPLEX (more resting states than the search holds)", UserStage{}},
  };
  cases[3].stage.start_x = 25;
  for (int x = 0; x < 12; ++x) cases[4].stage.cells.emplace_back(x, 5, 2);
  for (int y = 12; y < 20; ++y)
    for (int x = 0; x < 5; ++x) cases[5].stage.cells.emplace_back(x, y, 9);
  // An open room with every turn free, nine items, a row of switches and a blade.
  UserStage& room = cases[6].stage;
  room.turns[0] = room.turns[2] = 10;
  for (int i = 0; i < 9; ++i) room.cells.emplace_back(7 * i % 20, 2 * i + 1, 2);
  for (int x = 0; x < 20; ++x) room.cells.emplace_back(x, 18, 9);
  room.cells.emplace_back(0, 0, 5);

  Fixture fixture("verdict");
  CapturedFrame first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    GameHarness h(install_editor);
    h.write_file("usermap.dat", user_file_text({{1, c.stage}}));
    std::vector<CapturedFrame> frames = settled_frame(h);
    // Only the room takes more than the pass of the edit, and says so while it does.
    ASSERT_EQ(frames.size(), &c == &cases.back() ? 2u : 1u);
    EXPECT_LE(verdict.passes, 100);  // one second at the editor's pace
    if (frames.size() == 2) {
      fixture.add("CHECKING", frames[0], LINE_X, LINE_Y, LINE_W, LINE_H);
      frames.erase(frames.begin());
    }
    fixture.add(c.words, frames[0], LINE_X, LINE_Y, LINE_W, LINE_H);
    // Only the line changes (a start beyond the area puts its marker beyond the map).
    if (!first.width) {
      first = frames[0];
    } else if (c.stage.start_x < 20) {
      EXPECT_EQ(changed_beside_the_line(first, frames[0]), 0);
    }
  }
  EXPECT_TRUE(fixture.matches());
}

TEST(EditorVerdict, FollowsAStageBuiltWithTheKeys) {
  // No file: stage 1 is F3's new stage, the piece in the middle with unlimited half turns.
  GameHarness h(install_editor);
  std::vector<Step> steps = open_editor() + std::vector<Step>{{{}, 4}};
  for (int i = 0; i < 3; ++i) steps = steps + std::vector<Step>{{{VK_RIGHT}, 1}, {{}, 2}};
  steps = steps + std::vector<Step>{{{'2'}, 1}, {{}, 4}, {{'X'}, 1}, {{}, 4}};
  std::vector<int> least;
  std::vector<int32_t> kinds;
  EditorScript script(h, steps);
  size_t seen_for = 0;
  std::vector<CapturedFrame> frames;
  script.observe = [&](GameHarness& run) {
    // The verdict at the end of the pauses after opening, after the item and after X.
    if (editing() && settled() && (script.begun == 4 || script.begun == 12 || script.begun == 14) &&
        script.begun != seen_for) {
      seen_for = script.begun;
      kinds.push_back(verdict.kind);
      least.push_back(verdict.least);
      frames.push_back(run.host.frames.back());
    }
  };
  h.run(2000);
  ASSERT_EQ(kinds.size(), 3u);
  // Nothing to take: the first half turn clears it.
  EXPECT_EQ(kinds[0], VERDICT_CLEAR);
  EXPECT_EQ(least[0], 1);
  // An item three cells right of the start, in mid-air: right to the floor, twice more, then up.
  EXPECT_EQ(kinds[1], VERDICT_CLEAR);
  EXPECT_EQ(least[1], 4);
  // X wraps the half turns from unlimited to none: the item is out of reach.
  EXPECT_EQ(kinds[2], VERDICT_NO_CLEAR);
  Fixture fixture("verdict_keys");
  for (size_t i = 0; i < frames.size(); ++i)
    fixture.add(i == 0   ? "CLEAR IN 1"
                : i == 1 ? "CLEAR IN 4"
                         : "CAN'T CLEAR",
                frames[i], LINE_X, LINE_Y, LINE_W, LINE_H);
  EXPECT_TRUE(fixture.matches());
}

TEST(EditorVerdict, EveryShippedStageIsJudgedWithinASecondAndAsTheSolverSays) {
  std::ifstream in(VX_GEN_DIR "/usermap.dat", std::ios::binary);
  std::stringstream shipped;
  shipped << in.rdbuf();
  stages::StageSet set;
  std::vector<stages::Diagnostic> errors;
  ASSERT_TRUE(stages::read_stage_text(shipped.str(), stages::Format::user, "usermap.dat", set, errors));
  ASSERT_EQ(set.stages.size(), 10u);

  GameHarness h(install_editor);
  h.write_file("usermap.dat", shipped.str());
  h.frame_ms = 10;  // the editor's own pace: 100 passes a second
  std::vector<Step> steps = open_editor();
  for (int s = 1; s <= 10; ++s)
    steps = steps + std::vector<Step>{{{}, 1, [] { return settled(); }}, {{VK_F2}, 1}, {{}, 30}};
  int worst = 0;
  std::vector<int> least(11, 0), passes(11, 0);
  EditorScript script(h, steps);
  h.frame_ms = 10;
  script.observe = [&](GameHarness&) {
    if (!editing() || !settled()) return;
    least[verdict.stage] = verdict.least;
    passes[verdict.stage] = verdict.passes;
    worst = std::max(worst, int(verdict.passes));
  };
  h.run(20000);
  for (int s = 1; s <= 10; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(least[s], stages::solve_stage(set.stages[size_t(s - 1)]).actions);
    EXPECT_GE(passes[s], 1);
    EXPECT_LE(passes[s], 100);  // one second
  }
  // The largest stage is spread over many passes, so that no frame waits for it.
  EXPECT_GT(worst, 5);
  std::printf("passes to the verdict per stage:");
  for (int s = 1; s <= 10; ++s) std::printf(" %d", passes[s]);
  std::printf("\n");
}

}  // namespace
