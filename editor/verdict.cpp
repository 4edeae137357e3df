#include "editor/verdict.h"

#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "engine/draw/draw.h"
#include "engine/solver/stage_search.h"

VerdictGlobals verdict;

namespace {
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000, RED = 0x0000FF;
// Right of "F 8：　－", to the screen's edge: eleven characters of the 10-pixel face, the last
// one's blank column past the edge so that three blank columns part the words from the dash.
constexpr int LINE_X = 266, LINE_Y = 165, LINE_CHARS = 11;

stages::StageSearch& search() {
  static stages::StageSearch tables(VERDICT_STATES);  // made once, at the first verdict
  return tables;
}

bool stage_changed(int s) {
  if (!verdict.judged || verdict.stage != s || verdict.start_x != world.stage_start_x[s] ||
      verdict.start_y != world.stage_start_y[s])
    return true;
  for (int k = 0; k < 3; ++k)
    if (verdict.turns[k] != world.stage_turns[s][k]) return true;
  for (int x = 0; x < INNER_SIZE; ++x)
    if (std::memcmp(verdict.cells[x], &world.stage_store[s][INNER_FIRST + x][INNER_FIRST], sizeof verdict.cells[x]))
      return true;
  return false;
}

// Takes stage s as it stands and starts judging it as STAGE PLAY would play it once saved.
void take_stage(int s) {
  verdict.judged = 1;
  verdict.stage = s;
  verdict.start_x = world.stage_start_x[s];
  verdict.start_y = world.stage_start_y[s];
  for (int k = 0; k < 3; ++k) verdict.turns[k] = world.stage_turns[s][k];
  for (int x = 0; x < INNER_SIZE; ++x)
    std::memcpy(verdict.cells[x], &world.stage_store[s][INNER_FIRST + x][INNER_FIRST], sizeof verdict.cells[x]);
  verdict.passes = 0;
  verdict.least = -1;

  static int32_t saved[GRID_SIZE][GRID_SIZE];
  std::memcpy(saved, world.stage_store[s], sizeof saved);
  clean_up_start(saved, int64_t{verdict.start_x} + INNER_FIRST, int64_t{verdict.start_y} + INNER_FIRST);
  static stages::Stage stage;
  stage.start_x = verdict.start_x;
  stage.start_y = verdict.start_y;
  for (int k = 0; k < 3; ++k) stage.turns[k] = verdict.turns[k];
  for (int y = 0; y < INNER_SIZE; ++y)
    for (int x = 0; x < INNER_SIZE; ++x) stage.cell[y][x] = saved[INNER_FIRST + x][INNER_FIRST + y];
  stage.outside = stages::kWall;  // STAGE PLAY reads the file with walls round the area

  stages::StageFinding found[stages::kMaxFindings];
  const int count = stages::stage_findings(stage, stages::kUserMaxItems, found);
  verdict.kind = VERDICT_CHECKING;
  for (int i = 0; i < count; ++i)
    if (found[i].kind == stages::Finding::start_in_wall) {
      verdict.kind = VERDICT_START_IN_WALL;
    } else if (found[i].kind == stages::Finding::too_many_items && verdict.kind != VERDICT_START_IN_WALL) {
      verdict.kind = VERDICT_TOO_MANY_ITEMS;
      verdict.items = found[i].value;
    }
  if (verdict.kind == VERDICT_CHECKING) search().begin(stage);
}
}  // namespace

void reset_verdict() { verdict = VerdictGlobals{}; }

void advance_verdict() {
  const int s = world.stage_number;
  if (s < 1 || s > EDITOR_STAGES) return;
  if (stage_changed(s)) take_stage(s);
  if (verdict.kind != VERDICT_CHECKING) return;
  verdict.passes += 1;
  switch (search().run(VERDICT_BUDGET)) {
    case stages::SearchStatus::running:
      break;
    case stages::SearchStatus::cleared:
      verdict.kind = VERDICT_CLEAR;
      verdict.least = search().least();
      break;
    case stages::SearchStatus::no_clear:
      verdict.kind = VERDICT_NO_CLEAR;
      break;
    case stages::SearchStatus::too_many_states:
    case stages::SearchStatus::too_many_collectibles:
      verdict.kind = VERDICT_TOO_COMPLEX;
      break;
  }
}

void draw_verdict() {
  char words[48] = "";
  bool fault = false;
  switch (verdict.kind) {
    case VERDICT_CHECKING:
      std::snprintf(words, sizeof words, "CHECKING");
      break;
    case VERDICT_CLEAR:
      std::snprintf(words, sizeof words, verdict.least < 100 ? "CLEAR IN %d" : "CLEAR: %d", verdict.least);
      break;
    case VERDICT_NO_CLEAR:
      std::snprintf(words, sizeof words, "CAN'T CLEAR");
      fault = true;
      break;
    case VERDICT_TOO_COMPLEX:
      std::snprintf(words, sizeof words, "TOO COMPLEX");
      break;
    case VERDICT_START_IN_WALL:
      std::snprintf(words, sizeof words, "START: WALL");
      fault = true;
      break;
    case VERDICT_TOO_MANY_ITEMS:
      if (verdict.items < 100) std::snprintf(words, sizeof words, "ITEMS: %d/%d", verdict.items, EDITOR_ITEM_LIMIT);
      else std::snprintf(words, sizeof words, "ITEMS: %d", verdict.items);
      fault = true;
      break;
    default:
      break;
  }
  // Padded to the whole line, so that a shorter verdict covers a longer one's end.
  char line[LINE_CHARS + 1];
  std::snprintf(line, sizeof line, "%-*.*s", LINE_CHARS, LINE_CHARS, words);
  set_text_colors(fault ? RED : WHITE, BLACK, 0);
  text_out(LINE_X, LINE_Y, line);
}
