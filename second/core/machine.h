// What the Vextor2 core needs from the machine: its pictures and the three-way copies between
// them, the view on screen, the three labels, sounds, keys, a monotonic clock with a sleep,
// the tick timer and the Game menu. The window implements it for play, HeadlessMachine for
// tests and replays; the core reaches nothing else.
#pragma once
#include <cstdint>

namespace v2 {

// Colours are 0xRRGGBB.
constexpr uint32_t COLOUR_BLACK = 0x000000;
constexpr uint32_t COLOUR_WHITE = 0xFFFFFF;
constexpr uint32_t COLOUR_RED = 0xFF0000;
constexpr uint32_t COLOUR_YELLOW = 0xFFFF00;

// The off-screen pictures the core draws with. Sizes in pixels.
enum class PictureKind : int {
  STAGE,     // 629 x 453: background, tiles, and the character as StageStart left it
  FRAME,     // 629 x 453: the stage picture plus the character between cells
  BACK_MAP,  // 32 x 32: the piece of the stage picture under the character
  MAP_PIC,   // index 0..6: tile pictures, 2..6 black where transparent
  MAP_BACK,  // index 2..6: tile masks, white where the background stays, black under the tile
  CH,        // index 0..3: character pictures (0/1 upright left/right, 2/3 upside down)
  CH_MASK,   // index 0..3: character masks, same convention as MAP_BACK
  ENDING,    // 192 x 192: shown after the last stage
};

struct Picture {
  PictureKind kind;
  int index;  // 0 unless the kind is an array
};

constexpr int STAGE_PICTURE_WIDTH = 629, STAGE_PICTURE_HEIGHT = 453;
constexpr int CELL_PIXELS = 32;
constexpr int VIEW_SIZE = 192;

// The raster operations of the copies: each destination pixel becomes source, dest & source,
// or dest | source.
enum class RasterOp : int { SRCCOPY, SRCAND, SRCPAINT };

// Labels: 1 the stage, 2 stars left and messages, 3 the fall direction.
constexpr int LABEL_STAGE = 1, LABEL_MESSAGE = 2, LABEL_FALL = 3;

// Virtual keys the tick reads.
constexpr int VK_SHIFT = 0x10, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_Q = 0x51;

class Machine {
 public:
  virtual ~Machine() = default;

  // Every drawing step: copies the w x h rectangle at (sx, sy) of `source` to (dx, dy) of
  // `dest` with `op`. Both rectangles are clipped to their pictures; source pixels outside
  // the source picture read as black.
  virtual void copy(Picture dest, int dx, int dy, Picture source, int sx, int sy, int w, int h,
                    RasterOp op) = 0;

  // NowOn, NowfOn, AllClear: the 192 x 192 rectangle at (sx, sy) of `source` becomes the view's
  // persistent image and is shown at once, covering any transient drawing. Outside the source
  // reads as black.
  virtual void view_show(Picture source, int sx, int sy) = 0;
  // Wipes: a transient one-pixel line from (x1, y1) towards (x2, y2), the end point left out,
  // clipped to the view; shown at once.
  virtual void view_line(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
  // Yellow star: a transient circle outline of `radius` centred at (cx, cy); shown at once.
  virtual void view_circle(int cx, int cy, int radius, uint32_t colour) = 0;
  // Yellow star: removes the transient drawing; the persistent image shows again at once.
  virtual void view_clear() = 0;

  // Labels 1..3: text (UTF-8), text colour, and a repaint now (no events are processed
  // during an animation, so a changed label shows only when the core asks for it).
  virtual void label_text(int label, const char* text) = 0;
  virtual void label_colour(int label, uint32_t colour) = 0;
  virtual void label_repaint(int label) = 0;

  // Turn, death, stars: plays the sound file of the program's folder by name
  // ("gchange.wav"), returning at once; a new sound cuts the one playing. Failures are silent.
  virtual void play_sound(const char* file_name) = 0;

  // Tick: non-zero while the key with this virtual-key code is held.
  virtual int key_down(int virtual_key) = 0;

  // Pause: nanoseconds on a monotonic clock.
  virtual int64_t now_ns() = 0;
  // Pause: returns once now_ns() has reached `deadline_ns`, sleeping (never spinning) and
  // processing no events.
  virtual void sleep_until_ns(int64_t deadline_ns) = 0;

  // StageStart (on), the tick (off on entry, on at exit), AllClear (off): the 10 ms tick.
  virtual void timer_enable(int on) = 0;
  // GameStart (off), AllClear (on): the Game menu.
  virtual void game_menu_enable(int on) = 0;

  // StageStart: the folder that holds stage1.dat ... stage30.dat, without a trailing slash.
  virtual const char* stage_folder() = 0;
  // A stage file that cannot be read: one plain line (UTF-8, no newline) for the user's log;
  // the window writes it to standard error.
  virtual void report(const char* line) = 0;
};

// Program start, before anything of the core runs: the machine every later call goes to.
void set_machine(Machine* machine);
// The core: the current machine (never null once set).
Machine& machine();

}  // namespace v2
