#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "editor/verdict.h"
#include "engine/display/display.h"
#include "engine/display/pictures.h"
#include "engine/draw/draw.h"
#include "engine/world/world.h"
#include "platform/display_device.h"
#include "platform/text_encoding.h"

namespace {
constexpr int SHEET = 2;
constexpr int HALF_TILE = 10;
constexpr int MAP_LEFT = 10, MAP_TOP = 40;
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000, RED = 0x0000FF;

// The labels beside the map, as text points and their words.
struct Label {
  int x, y;
  const char* text;  // UTF-8 here; drawn as code page 932
};
const Label LABELS[] = {
    {10, 20, " ０　１　２　３　４　５　６　７　８　９ "},
    {220, 60, "F 1：前のステージへ"},
    {220, 75, "F 2：次のステージへ"},
    {220, 90, "F 3：新規作成"},
    {220, 105, "F 4：初期位置設定"},
    {220, 120, "F 5：ブロック回転"},
    {220, 135, "F 6：保存して終了"},
    {220, 150, "F 7：保存せずに終了"},
    {220, 165, "F 8：　－"},
    {220, 180, "F 9：画面キャプチャ"},
    {220, 195, " Ｃ： 90°回転"},
    {220, 210, " Ｘ：180°回転"},
    {220, 225, " Ｚ：-90°回転"},
};
constexpr int LABEL_COUNT = sizeof LABELS / sizeof LABELS[0];
const char* const POINTER = " ↑ ";

// The labels in code page 932, converted once.
struct EncodedLabels {
  char text[LABEL_COUNT][64];
  char pointer[8];
};
const EncodedLabels& encoded_labels() {
  static const EncodedLabels labels = [] {
    EncodedLabels e{};
    for (int i = 0; i < LABEL_COUNT; ++i) platform::utf8_to_cp932(LABELS[i].text, e.text[i], sizeof e.text[i]);
    platform::utf8_to_cp932(POINTER, e.pointer, sizeof e.pointer);
    return e;
  }();
  return labels;
}

// The notice left of the stage number, one word a line, in the strip between the map and the
// labels that nothing else draws on: seven half-width characters wide, each line overlapping the
// one above by a pixel so that two stay clear of the labels at y 60. Every word is padded to the
// strip's width, so a notice that follows another covers it whole.
constexpr int NOTICE_LEFT = 211, NOTICE_TOP = 40, NOTICE_LINE = 9, NOTICE_LINES = 2;
struct Notice {
  const char* lines[NOTICE_LINES];
};
const Notice SAVE_FAILED = {{"SAVE   ", "FAILED "}};
const Notice OLD_FILE_UNREAD = {{"UNREAD ", "IS KEPT"}};  // the old file is renamed aside at the first save
const Notice OLD_FILE_KEPT = {{"DAMAGED", "IS KEPT"}};

const Notice* current_notice() {
  if (editor.save_failed) return &SAVE_FAILED;
  if (editor.old_file == OLD_FILE_UNREADABLE) return &OLD_FILE_UNREAD;
  if (editor.old_file == OLD_FILE_DAMAGED) return &OLD_FILE_KEPT;
  return nullptr;
}

// base + 10 v for a picture offset. Values from a hand-made file can be anything: far outside
// the sheet or the frame they stay far outside, where the copies refuse them, without overflow.
int offset(int base, int64_t v) { return base + HALF_TILE * static_cast<int>(std::clamp<int64_t>(v, -100000, 100000)); }

void draw_map(int s) {
  for (int j = 0; j < INNER_SIZE; ++j)
    for (int i = 0; i < INNER_SIZE; ++i) {
      const int left = offset(100, world.stage_store[s][i + INNER_FIRST][j + INNER_FIRST]);
      blit_opaque(MAP_LEFT + HALF_TILE * i, MAP_TOP + HALF_TILE * j, SHEET, left, 70, left + HALF_TILE, 80);
    }
}

EditorScreenInputs screen_inputs(int s) {
  EditorScreenInputs in{};
  in.stage_number = world.stage_number;
  std::memcpy(in.grid, world.stage_store[s], sizeof in.grid);
  in.start_x = world.stage_start_x[s], in.start_y = world.stage_start_y[s];
  std::memcpy(in.turns, world.stage_turns[s], sizeof in.turns);
  in.cursor_x = editor.editor_cursor_x, in.cursor_y = editor.editor_cursor_y, in.selected_tile = editor.selected_tile;
  in.verdict_kind = verdict.kind, in.verdict_least = verdict.least, in.verdict_items = verdict.items;
  in.save_failed = editor.save_failed, in.old_file = editor.old_file;
  in.back_writes = platform::surface_writes(display.back_buffer);
  in.sheet_writes = platform::surface_writes(slot_surface(SHEET));
  return in;
}
}  // namespace

void draw_editor_screen() {
  const int s = world.stage_number >= 1 && world.stage_number <= MAX_STAGES ? world.stage_number : 1;
  // At rest the same screen comes a hundred times a second: the present alone shows it again.
  const EditorScreenInputs now = screen_inputs(s);
  if (editor.screen_drawn && display.draw_target < 0 && now == editor.screen) {
    present_frame(0, 0);
    return;
  }
  draw_map(s);
  blit_opaque(offset(MAP_LEFT, world.stage_start_x[s]), offset(MAP_TOP, world.stage_start_y[s]), SHEET, 110, 80, 120, 90);
  blit_keyed(offset(MAP_LEFT, editor.editor_cursor_x - INNER_FIRST), offset(MAP_TOP, editor.editor_cursor_y - INNER_FIRST),
             SHEET, 100, 80, 110, 90);
  blit_opaque(10, 0, SHEET, 0, 0, 200, 20);
  gdi_rectangle(10, 30, 220, 40, BLACK, BLACK, 1);
  for (int i = 0; i < 3; ++i) {
    const int left = offset(90, world.stage_turns[s][i]);
    blit_opaque(295, 196 + 15 * i, SHEET, left, 90, left + HALF_TILE, 100);
  }
  blit_opaque(230, 0, SHEET, 0, 60, 80, 100);
  draw_text_fmt(248, 40, "STAGE %d ", world.stage_number);

  const EncodedLabels& labels = encoded_labels();
  begin_text(10);
  set_text_colors(WHITE, BLACK, 0);
  text_out(LABELS[0].x, LABELS[0].y, labels.text[0]);
  text_out(offset(10, 2 * int64_t{editor.selected_tile}), 30, labels.pointer);
  for (int i = 1; i < LABEL_COUNT; ++i) text_out(LABELS[i].x, LABELS[i].y, labels.text[i]);
  draw_verdict();
  if (const Notice* notice = current_notice()) {
    set_text_colors(RED, BLACK, 0);
    for (int i = 0; i < NOTICE_LINES; ++i) text_out(NOTICE_LEFT, NOTICE_TOP + NOTICE_LINE * i, notice->lines[i]);
  }
  end_text();
  present_frame(0, 0);
  editor.screen = now;
  editor.screen.back_writes = platform::surface_writes(display.back_buffer);
  editor.screen_drawn = display.draw_target < 0;
}
