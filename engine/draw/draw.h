// The drawing library: software drawing into the 8-bit draw target (back buffer or a slot)
// with colour-table effects, the rotated view blit, and text and shapes.
// Calls marked "offered" are the library's own: no program makes them today; they stay, with
// their tests, because the engine offers them.
#pragma once
#include <cstdint>

namespace platform {
struct Surface;
}

// The back buffer or slot as begin_draw locked it.
struct LockedView {
  uint8_t* pixels = nullptr;  // first pixel of the locked surface; null outside a bracket
  int32_t pitch = 0;          // bytes from one row to the next
  int32_t result = 0;         // of the last lock: 1 locked, 0 refused
};

// One particle of particle_burst / particle_step.
struct Particle {
  int32_t active;     // 1 while it moves; particle_step skips the others
  int32_t colour;     // palette index it is plotted in
  double x, vx, vy, y;  // position and speed in pixels per second
};
constexpr int PARTICLE_CAPACITY = 320 * 240;

// Which speed-ups the drawing code may use; tests lower it to compare each with the plain loops.
enum FastPaths : int32_t {
  FAST_NONE = 0,   // the plain loops only
  FAST_SSE2 = 1,   // what every x86-64 has
  FAST_SSSE3 = 2,  // byte shuffles
  FAST_AVX2 = 3,
};

// Where the particle bursts' pseudo-random sequence starts, at load and after reset_draw.
constexpr uint64_t DRAW_RANDOM_SEED = 0x853c49e6748fea9bull;

struct DrawGlobals {
  LockedView locked_view;  // what the open bracket may draw into
  // The surface begin_draw locked, until end_draw; null outside a bracket.
  platform::Surface* bracket_surface = nullptr;
  // The part of the 320 x 240 frame that the bracket's surface really has.
  int32_t frame_width = 0, frame_height = 0;
  uint64_t random_state = DRAW_RANDOM_SEED;  // state of draw_random
  int32_t particle_count = 0;  // particles of the last burst, the first entries of `particles`
  int32_t fast_paths = -1;     // -1: the best the processor offers, found on first use
  Particle particles[PARTICLE_CAPACITY] = {};  // fixed for the whole run so that a burst never allocates
};
extern DrawGlobals draw;

// Tests: the drawing globals and the particle store back to their state at load.
void reset_draw();
// The fast paths in force (resolves -1 to what the processor offers).
int draw_fast_paths();
// The pseudo-random source of particle_burst: 0..0x7FFFFFFF.
int32_t draw_random();

// Target and lock protocol.
int set_draw_target(int slot);  // offered
void reset_draw_target();
int begin_draw();
void end_draw();

// Pixel primitives (inside begin_draw / end_draw).
int put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);                // offered
int blend_pixel(int x, int y, int colour);  // offered
int shade_pixel(int x, int y, int level);   // offered

// Fill and rectangle effects (each locks on its own).
int fill_rect(int left, int top, int right, int bottom, int colour);
int average_rect(int x1, int y1, int x2, int y2, int colour);       // offered
int add_rect(int x1, int y1, int x2, int y2, int amount);           // offered
int logic_rect(int x1, int y1, int x2, int y2, int value, int op);  // offered
int blend_rect(int x1, int y1, int x2, int y2, int colour);
int shade_rect(int x1, int y1, int x2, int y2, int level);      // offered
int smear_rect(int x1, int y1, int x2, int y2, int direction);  // offered
int mosaic_rect(int x1, int y1, int x2, int y2, int block_width, int block_height);
int checker_rect(int x1, int y1, int x2, int y2, int block_width, int block_height, int parity, int colour);  // offered

// Lines and ellipse (inside begin_draw / end_draw).
int draw_line(int x1, int y1, int x2, int y2, int colour, int clip);
int draw_line_blend(int x1, int y1, int x2, int y2, int colour, int clip);  // offered
int draw_line_shade(int x1, int y1, int x2, int y2, int level, int clip);   // offered
int draw_ellipse(int x1, int y1, int x2, int y2, int colour, int clip);     // offered

// Effect blits from a slot to the draw target.
int blit_average(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key);          // offered
int blit_add(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key, int amount);  // offered
int blit_mosaic(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key, int block_width,
                int block_height);                                                     // offered
int blit_logic(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int op);  // offered
int blit_checker(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int block_width, int block_height,
                 int parity);                                                                             // offered
int blit_blend(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int key);                    // offered
int blit_shade(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int level, int key);         // offered
int blit_stretch(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh, int key);  // offered
void particle_burst(int slot, int key, double t, int spread_x, int spread_y, int mode);                   // offered
void particle_step();

// The rotated view blit (locks on its own).
int blit_rotated(int dx1, int dy1, int dx2, int dy2, int angle, int slot, int sx1, int sy1, int sx2, int sy2, int key);

// Text and shapes (each opens the draw target's drawing context on its own).
struct ShapePoint {
  int32_t x, y;
};
void gdi_pixel(int x, int y, uint32_t colour);                              // offered
void gdi_line(int x1, int y1, int x2, int y2, uint32_t colour, int width);  // offered
void gdi_rectangle(int left, int top, int right, int bottom, uint32_t fill_colour, uint32_t pen_colour, int pen_width);
void gdi_polygon(const ShapePoint* points, int count, uint32_t fill_colour, uint32_t pen_colour,
                 int pen_width);                                                   // offered
void gdi_bezier(const ShapePoint* points, int count, uint32_t colour, int width);  // offered
void clear_screen();
void gdi_stretch(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh);        // offered
void gdi_stretch_keyed(int dx, int dy, int slot, int sx1, int sy1, int sx2, int sy2, int dw, int dh);  // offered
int alloc_font_record();
void free_font_record();
void begin_text(int height);
void end_text();
void set_text_colors(uint32_t text_colour, uint32_t background_colour, int transparent);
void text_out(int x, int y, const char* text);
void text_box(int left, int top, int right, int bottom, const char* text, int alignment);  // offered
void draw_text_fmt(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
