// The game of Vextor2: the stage grid and the per-stage state, the 10 ms tick, walking,
// falling and turning, deaths, stars and clears, and the drawing of every shown frame.
// Everything runs on the window's one thread; animations play inside the call that starts
// them, pausing between frames without processing events.
#pragma once
#include <cstdint>

namespace v2 {

constexpr int MAP_COLUMNS = 11;  // columns 0..10; stages fill 1..10
constexpr int MAP_ROWS = 9;      // rows 0..8; stages fill 1..8
constexpr int LAST_STAGE = 30;
constexpr int GAME_COMPLETE = LAST_STAGE + 1;  // Stage after the last stage is cleared

enum TileCode : int16_t {
  TILE_EMPTY = 0,
  TILE_WALL = 1,
  TILE_SPIKES_UP = 2,    // a floor only when falling up
  TILE_SPIKES_DOWN = 3,  // a floor only when falling down
  TILE_SPIKES_BOTH = 4,  // never a floor
  TILE_YELLOW_STAR = 5,  // swaps every 2 and 3 when taken
  TILE_GREEN_STAR = 6,
};

// KeyAct values.
enum KeyAction : int16_t { ACT_NONE = 0, ACT_RIGHT = 2, ACT_LEFT = 4, ACT_TURN = 5, ACT_GIVE_UP = 6 };

struct GameState {
  int16_t Stage = 0;                     // current stage, 1..30; 31 once the game is complete
  int16_t Map[MAP_COLUMNS][MAP_ROWS] = {};  // tile codes by (column, row); row 0 and column 0 stay 0
  int16_t ChX = 0, ChY = 0;              // the character's cell
  int16_t FallDir = 1;                   // +1 falls towards higher rows, -1 towards lower
  int16_t MoveX = 0, MoveY = 0;          // step of the move being animated, -1..1 each
  int16_t ChPose = 0;                    // character picture 0..3
  int16_t ViewX = 0, ViewY = 0;          // top-left of the 192 x 192 view in the stage picture
  int16_t StarAll = 0;                   // cells with code 5 or 6 when the stage was loaded
  int16_t StarGot = 0;                   // stars taken since the stage was (re)started
  int16_t KeyAct = ACT_NONE;             // action the keys chose in the current tick
  int32_t ActCount = 0;                  // actions begun since the (re)start; saturates, never wraps
  int16_t CellNow = 0;                   // tile code Walk examined last
  int tick_stopped = 0;                  // the game ended in the current tick: the tick stays off
  int deaths_this_walk = 0;              // a second death in one walk ends the walk
};
extern GameState game;

// Tests and a new session: every field back to its state at program start.
void reset_game();

// The code of cell (column, row); outside the grid it reads as a wall.
int16_t MapAt(int column, int row);

// Menu "start game": Stage 1 from its file, then the Game menu is disabled.
// 1 = started; 0 = stage 1 could not be loaded (nothing changed, the player is told).
int GameStart();
// Stage selection with the value the player typed (already reduced to a whole number).
// 1 = loaded and Stage set; 0 = the value is outside 16 bits or its file cannot be read:
// the current play, Stage included, stays as it was and, when `tell` is set, Label2 says so
// (an answer without a number is no request the player needs an answer to).
int StageSelect(int32_t value, int tell = 1);

// Start, selection, give-up, death, clear: loads and draws stage `Stage`, resets the
// per-stage state and enables the tick. 1 = loaded; 0 = the file is missing or malformed:
// nothing of the play changed, Label2 says the stage could not be loaded.
int StageStart();
// The 10 ms timer: reads the keys and performs at most one action.
void Timer1_Timer();
// Tick: moves one cell by (MoveX, MoveY), then resolves the cell and falls until it rests.
void Walk();
// Walk, on a deadly cell: the death sequence, then StageStart. 1 = the stage restarted.
int Miss();
// Walk, on a star: takes it; on the last star the clear sequence and the next stage. When
// the next stage cannot be loaded the cleared stage shows again and the game ends there: the
// tick off, the Game menu back.
void DGet();
// DGet after the last stage: the ending picture, the Game menu back, the tick off.
void AllClear();
// StageStart: shows the view window of the stage picture.
void NowOn();
// Walk, DGet: shows the view window of the frame picture.
void NowfOn();
// Every animation: waits n hundredths of a second (sleeping, no events processed).
void Pause(int n);
// StageStart, DGet: draws tile `code` at a cell of the stage picture (nothing for 0 and for
// codes without a picture).
void ShowTile(int code, int column, int row);
// Give-up and clear: fills the view with lines of `colour`, one line running up from the
// bottom edge over the even rows and one running down from the top edge over the odd rows.
void Wipe(uint32_t colour);

// Label texts, for the window and tests.
extern const char* const TEXT_MISS;         // "-MISS-"
extern const char* const TEXT_CLEAR;        // "CLEAR!"
extern const char* const TEXT_GIVE_UP;      // "Give Up"
extern const char* const TEXT_NOT_LOADED;   // Label2 when a stage file cannot be read
extern const char* const TEXT_FALL_DOWN;    // "↓"
extern const char* const TEXT_FALL_UP;      // "↑"

}  // namespace v2
