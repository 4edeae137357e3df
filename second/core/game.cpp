#include "second/core/game.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "second/core/machine.h"
#include "second/core/stage_file.h"

namespace v2 {

GameState game;

const char* const TEXT_MISS = "-MISS-";
const char* const TEXT_CLEAR = "CLEAR!";
const char* const TEXT_GIVE_UP = "Give Up";
const char* const TEXT_NOT_LOADED = "No Stage";
const char* const TEXT_FALL_DOWN = "↓";
const char* const TEXT_FALL_UP = "↑";

namespace {

constexpr int FRAMES_PER_CELL = 8;
constexpr int PIXELS_PER_FRAME = 4;

Machine* current_machine = nullptr;

// Numbers as the labels show them: a blank in the sign's place for non-negative numbers.
std::string signed_text(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%d", value < 0 ? '-' : ' ', std::abs(value));
  return text;
}

int cell_x(int column) { return CELL_PIXELS * column + 64; }
int cell_y(int row) { return CELL_PIXELS * row + 64; }

int is_spike(int code) {
  return code == TILE_SPIKES_UP || code == TILE_SPIKES_DOWN || code == TILE_SPIKES_BOTH;
}

// Walls, and codes that have no tile: neither can be entered.
int blocks(int code) { return code == TILE_WALL || code < TILE_EMPTY || code > TILE_GREEN_STAR; }

int stands_on(int code) {
  return blocks(code) || (game.FallDir == 1 && code == TILE_SPIKES_DOWN) ||
         (game.FallDir == -1 && code == TILE_SPIKES_UP);
}

void bump_act_count() {
  if (game.ActCount < INT32_MAX) ++game.ActCount;
}

void draw_masked(Picture dest, int x, int y, Picture mask, Picture picture) {
  machine().copy(dest, x, y, mask, 0, 0, CELL_PIXELS, CELL_PIXELS, RasterOp::SRCAND);
  machine().copy(dest, x, y, picture, 0, 0, CELL_PIXELS, CELL_PIXELS, RasterOp::SRCPAINT);
}

void draw_character(Picture dest, int x, int y) {
  draw_masked(dest, x, y, {PictureKind::CH_MASK, game.ChPose}, {PictureKind::CH, game.ChPose});
}

void show_stars_left() {
  machine().label_text(LABEL_MESSAGE, ("残☆:" + signed_text(game.StarAll - game.StarGot)).c_str());
}

// The 8 frames of one cell's move by (MoveX, MoveY) from the current cell.
void play_step_frames() {
  const int x0 = cell_x(game.ChX), y0 = cell_y(game.ChY);
  const Picture stage{PictureKind::STAGE, 0}, frame{PictureKind::FRAME, 0};
  const Picture back_map{PictureKind::BACK_MAP, 0};
  for (int k = PIXELS_PER_FRAME; k <= FRAMES_PER_CELL * PIXELS_PER_FRAME; k += PIXELS_PER_FRAME) {
    const int before = k - PIXELS_PER_FRAME;
    machine().copy(stage, x0 + before * game.MoveX, y0 + before * game.MoveY, back_map, 0, 0,
                   CELL_PIXELS, CELL_PIXELS, RasterOp::SRCCOPY);
    machine().copy(back_map, 0, 0, stage, x0 + k * game.MoveX, y0 + k * game.MoveY, CELL_PIXELS,
                   CELL_PIXELS, RasterOp::SRCCOPY);
    machine().copy(frame, 0, 0, stage, 0, 0, STAGE_PICTURE_WIDTH, STAGE_PICTURE_HEIGHT,
                   RasterOp::SRCCOPY);
    draw_character(frame, x0 + k * game.MoveX, y0 + k * game.MoveY);
    game.ViewX += PIXELS_PER_FRAME * game.MoveX;
    game.ViewY += PIXELS_PER_FRAME * game.MoveY;
    NowfOn();
    Pause(1);
  }
}

void centre_view() {
  game.ViewX = CELL_PIXELS * game.ChX - 16;
  game.ViewY = CELL_PIXELS * game.ChY - 16;
}

// The cleared stage without its last star (still drawn under the character), in place of the
// wipe's black.
void show_cleared_stage() {
  const Picture stage{PictureKind::STAGE, 0}, frame{PictureKind::FRAME, 0};
  const int x = cell_x(game.ChX), y = cell_y(game.ChY);
  machine().copy(stage, x, y, {PictureKind::MAP_PIC, 0}, 0, 0, CELL_PIXELS, CELL_PIXELS, RasterOp::SRCCOPY);
  machine().copy(frame, 0, 0, stage, 0, 0, STAGE_PICTURE_WIDTH, STAGE_PICTURE_HEIGHT, RasterOp::SRCCOPY);
  draw_character(frame, x, y);
  centre_view();
  NowfOn();
}

void tell_not_loaded(const std::string& why) {
  machine().label_text(LABEL_MESSAGE, TEXT_NOT_LOADED);
  machine().label_repaint(LABEL_MESSAGE);
  machine().report(why.c_str());
}

// The file of stage `number`, read and checked whole. A start outside the grid is refused
// with the file's own faults, so the character never stands on a cell Map does not hold.
int read_stage(int number, StageFile* out, std::string* why) {
  if (number < INT16_MIN || number > INT16_MAX) {
    *why = "stage " + std::to_string(number) + ": not a stage number (outside -32768..32767)";
    return 0;
  }
  const std::string path = stage_file_path(machine().stage_folder(), number);
  // A pipe or a device in the file's place would hold the one thread on opening or reading:
  // only a plain file is opened (a missing one is named by the reader).
  std::error_code status_error;
  const std::filesystem::file_status status = std::filesystem::status(path, status_error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    *why = path + ": not a plain file";
    return 0;
  }
  StageFileRefusal refusal;
  if (!read_stage_file(path, *out, refusal)) {
    *why = path + ": " + stage_file_refusal_text(refusal);
    return 0;
  }
  if (out->ChX < 0 || out->ChX >= MAP_COLUMNS || out->ChY < 0 || out->ChY >= MAP_ROWS) {
    *why = path + ": the start cell (" + std::to_string(out->ChX) + ", " +
           std::to_string(out->ChY) + ") is outside columns 0..10 and rows 0..8";
    return 0;
  }
  return 1;
}

// StageStart for stage `number`: the file is read and checked whole before anything changes,
// and Stage takes the number only when the stage loaded.
int start_stage(int number, int tell = 1) {
  StageFile loaded;
  std::string why;
  if (!read_stage(number, &loaded, &why)) {
    if (tell) tell_not_loaded(why);
    return 0;
  }
  game.Stage = int16_t(number);

  const Picture stage{PictureKind::STAGE, 0};
  for (int i = -2; i <= 11; ++i) {
    for (int j = -2; j <= 13; ++j) {
      machine().copy(stage, cell_x(j), cell_y(i), {PictureKind::MAP_PIC, 0}, 0, 0, CELL_PIXELS,
                     CELL_PIXELS, RasterOp::SRCCOPY);
    }
  }
  game.FallDir = 1;
  game.StarAll = 0;
  game.ActCount = 0;
  for (int row = 1; row < MAP_ROWS; ++row) {
    for (int column = 1; column < MAP_COLUMNS; ++column) {
      const int16_t code = loaded.tile(column, row);
      game.Map[column][row] = code;
      if (code == TILE_YELLOW_STAR || code == TILE_GREEN_STAR) ++game.StarAll;
      ShowTile(code, column, row);
    }
  }
  game.ChX = loaded.ChX;
  game.ChY = loaded.ChY;
  machine().label_text(LABEL_STAGE, ("STAGE" + signed_text(game.Stage)).c_str());
  game.StarGot = 0;
  game.ChPose = 0;
  machine().timer_enable(1);
  const int x = cell_x(game.ChX), y = cell_y(game.ChY);
  machine().copy({PictureKind::BACK_MAP, 0}, 0, 0, stage, x, y, CELL_PIXELS, CELL_PIXELS,
                 RasterOp::SRCCOPY);
  draw_character(stage, x, y);
  centre_view();
  NowOn();
  show_stars_left();
  machine().label_text(LABEL_FALL, TEXT_FALL_DOWN);
  return 1;
}

}  // namespace

void set_machine(Machine* machine) { current_machine = machine; }
Machine& machine() { return *current_machine; }

void reset_game() { game = GameState{}; }

int16_t MapAt(int column, int row) {
  if (column < 0 || row < 0 || column >= MAP_COLUMNS || row >= MAP_ROWS) return TILE_WALL;
  return game.Map[column][row];
}

int GameStart() {
  if (!start_stage(1)) return 0;
  machine().game_menu_enable(0);
  return 1;
}

int StageSelect(int32_t value, int tell) { return start_stage(value, tell); }

int StageStart() { return start_stage(game.Stage); }

void Timer1_Timer() {
  machine().timer_enable(0);
  game.tick_stopped = 0;
  Machine& m = machine();
  game.KeyAct = ACT_NONE;
  if (m.key_down(VK_RIGHT)) game.KeyAct = ACT_RIGHT;
  if (m.key_down(VK_LEFT)) game.KeyAct = ACT_LEFT;
  if (m.key_down(VK_SHIFT)) game.KeyAct = ACT_TURN;
  if (m.key_down(VK_UP) && game.FallDir == 1) game.KeyAct = ACT_TURN;
  if (m.key_down(VK_DOWN) && game.FallDir == -1) game.KeyAct = ACT_TURN;
  if (m.key_down(VK_Q)) game.KeyAct = ACT_GIVE_UP;

  switch (game.KeyAct) {
    case ACT_RIGHT:
      game.MoveX = 1;
      game.MoveY = 0;
      game.ChPose = game.FallDir == 1 ? 1 : 3;
      Walk();
      break;
    case ACT_LEFT:
      game.MoveX = -1;
      game.MoveY = 0;
      game.ChPose = game.FallDir == 1 ? 0 : 2;
      Walk();
      break;
    case ACT_TURN:
      bump_act_count();
      if (game.ActCount == 1) break;
      game.MoveX = 0;
      game.MoveY = 0;
      game.ChPose += game.FallDir == 1 ? 2 : -2;
      game.FallDir = -game.FallDir;
      m.label_text(LABEL_FALL, game.FallDir == 1 ? TEXT_FALL_DOWN : TEXT_FALL_UP);
      m.label_repaint(LABEL_FALL);
      m.play_sound("gchange.wav");
      Walk();
      break;
    case ACT_GIVE_UP:
      bump_act_count();
      if (game.ActCount == 1) break;
      m.label_text(LABEL_MESSAGE, TEXT_GIVE_UP);
      m.label_repaint(LABEL_MESSAGE);
      Wipe(COLOUR_WHITE);
      Wipe(COLOUR_BLACK);
      Pause(10);
      // A stage file gone since the start: the stage being played comes back from under the wipe.
      if (!StageStart()) m.view_clear();
      break;
    default:
      break;
  }
  if (!game.tick_stopped) machine().timer_enable(1);
}

void Walk() {
  bump_act_count();
  if (game.ActCount == 1) return;
  game.deaths_this_walk = 0;
  if (!blocks(MapAt(game.ChX + game.MoveX, game.ChY))) {
    centre_view();
    play_step_frames();
    game.ChX += game.MoveX;
    game.ChY += game.MoveY;
  }
  for (;;) {
    game.CellNow = MapAt(game.ChX, game.ChY);
    if (is_spike(game.CellNow)) {
      ++game.deaths_this_walk;
      // The walk goes on from the restart's start cell, which is fall-tested at once; a second
      // death in the same walk leaves the character waiting there.
      if (!Miss() || game.deaths_this_walk >= 2) return;
    } else if (game.CellNow == TILE_YELLOW_STAR || game.CellNow == TILE_GREEN_STAR) {
      ++game.StarGot;
      DGet();
    }
    if (game.Stage == GAME_COMPLETE) return;
    game.CellNow = MapAt(game.ChX, game.ChY + game.FallDir);
    if (stands_on(game.CellNow)) return;
    game.MoveY = game.FallDir;
    game.MoveX = 0;
    play_step_frames();
    game.ChX += game.MoveX;
    game.ChY += game.MoveY;
  }
}

int Miss() {
  machine().label_text(LABEL_MESSAGE, TEXT_MISS);
  machine().label_repaint(LABEL_MESSAGE);
  machine().play_sound("toge.wav");
  Pause(100);
  return StageStart();
}

void DGet() {
  Machine& m = machine();
  show_stars_left();
  m.label_repaint(LABEL_MESSAGE);
  const Picture stage{PictureKind::STAGE, 0}, frame{PictureKind::FRAME, 0};
  if (game.CellNow == TILE_YELLOW_STAR) {
    m.play_sound("item.wav");
    for (int radius = 10; radius <= 180; radius += 10) {
      m.view_circle(VIEW_SIZE / 2, VIEW_SIZE / 2, radius, COLOUR_WHITE);
      Pause(1);
      m.view_clear();
    }
    for (int row = 1; row < MAP_ROWS; ++row) {
      for (int column = 1; column < MAP_COLUMNS; ++column) {
        const int16_t old = game.Map[column][row];
        if (old != TILE_SPIKES_UP && old != TILE_SPIKES_DOWN) continue;
        game.Map[column][row] = old == TILE_SPIKES_UP ? TILE_SPIKES_DOWN : TILE_SPIKES_UP;
        m.copy(stage, cell_x(column), cell_y(row), {PictureKind::MAP_PIC, 0}, 0, 0, CELL_PIXELS,
               CELL_PIXELS, RasterOp::SRCCOPY);
        ShowTile(game.Map[column][row], column, row);
      }
    }
    centre_view();
    m.copy(frame, 0, 0, stage, 0, 0, STAGE_PICTURE_WIDTH, STAGE_PICTURE_HEIGHT, RasterOp::SRCCOPY);
    draw_character(frame, cell_x(game.ChX), cell_y(game.ChY));
    NowfOn();
  }
  if (game.CellNow == TILE_GREEN_STAR) m.play_sound("item2.wav");
  if (game.ChX >= 0 && game.ChX < MAP_COLUMNS && game.ChY >= 0 && game.ChY < MAP_ROWS) {
    game.Map[game.ChX][game.ChY] = TILE_EMPTY;
  }
  m.copy({PictureKind::BACK_MAP, 0}, 0, 0, {PictureKind::MAP_PIC, 0}, 0, 0, CELL_PIXELS,
         CELL_PIXELS, RasterOp::SRCCOPY);
  if (game.StarGot != game.StarAll) return;

  m.label_text(LABEL_MESSAGE, TEXT_CLEAR);
  m.label_repaint(LABEL_MESSAGE);
  for (int flash = 0; flash < 3; ++flash) {
    m.label_colour(LABEL_MESSAGE, COLOUR_RED);
    m.label_repaint(LABEL_MESSAGE);
    Pause(20);
    m.label_colour(LABEL_MESSAGE, COLOUR_YELLOW);
    m.label_repaint(LABEL_MESSAGE);
    Pause(20);
  }
  Wipe(COLOUR_BLACK);
  const int next = game.Stage + 1;
  if (next == GAME_COMPLETE) {
    game.Stage = GAME_COMPLETE;
    AllClear();
  } else if (!start_stage(next)) {
    show_cleared_stage();
    m.game_menu_enable(1);
    m.timer_enable(0);
    game.tick_stopped = 1;
  }
}

void AllClear() {
  machine().view_show({PictureKind::ENDING, 0}, 0, 0);
  machine().game_menu_enable(1);
  machine().timer_enable(0);
  game.tick_stopped = 1;
}

void NowOn() { machine().view_show({PictureKind::STAGE, 0}, game.ViewX, game.ViewY); }

void NowfOn() { machine().view_show({PictureKind::FRAME, 0}, game.ViewX, game.ViewY); }

void Pause(int n) {
  if (n <= 0) return;
  Machine& m = machine();
  m.sleep_until_ns(m.now_ns() + int64_t(n) * 10'000'000);
}

void ShowTile(int code, int column, int row) {
  const int x = cell_x(column), y = cell_y(row);
  if (code == TILE_WALL) {
    machine().copy({PictureKind::STAGE, 0}, x, y, {PictureKind::MAP_PIC, 1}, 0, 0, CELL_PIXELS,
                   CELL_PIXELS, RasterOp::SRCCOPY);
  } else if (code > TILE_WALL && code <= TILE_GREEN_STAR) {
    draw_masked({PictureKind::STAGE, 0}, x, y, {PictureKind::MAP_BACK, code},
                {PictureKind::MAP_PIC, code});
  }
}

void Wipe(uint32_t colour) {
  for (int k = VIEW_SIZE / 2; k >= -VIEW_SIZE / 2; k -= 2) {
    machine().view_line(0, k + 96, VIEW_SIZE, k + 96, colour);
    machine().view_line(0, 95 - k, VIEW_SIZE, 95 - k, colour);
    Pause(1);
  }
}

}  // namespace v2
