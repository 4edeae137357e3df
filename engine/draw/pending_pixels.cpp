// Placeholders until the software drawing lands; each draws nothing.
#include "engine/draw/draw.h"

LockedView locked_view;
int set_draw_target(int) { return 0; }
void reset_draw_target() {}
int begin_draw() { return 0; }
void end_draw() {}
int put_pixel(int, int, int) { return 0; }
int get_pixel(int, int) { return -1; }
int blend_pixel(int, int, int) { return 0; }
int shade_pixel(int, int, int) { return 0; }
int fill_rect(int, int, int, int, int) { return 1; }
int average_rect(int, int, int, int, int) { return 0; }
int add_rect(int, int, int, int, int) { return 0; }
int logic_rect(int, int, int, int, int, int) { return 0; }
int blend_rect(int, int, int, int, int) { return 0; }
int shade_rect(int, int, int, int, int) { return 0; }
int smear_rect(int, int, int, int, int) { return 0; }
int mosaic_rect(int, int, int, int, int, int) { return 0; }
int checker_rect(int, int, int, int, int, int, int, int) { return 0; }
int draw_line(int, int, int, int, int, int) { return 0; }
int draw_line_blend(int, int, int, int, int, int) { return 0; }
int draw_line_shade(int, int, int, int, int, int) { return 0; }
int draw_ellipse(int, int, int, int, int, int) { return 0; }
int blit_average(int, int, int, int, int, int, int, int) { return 0; }
int blit_add(int, int, int, int, int, int, int, int, int) { return 0; }
int blit_mosaic(int, int, int, int, int, int, int, int, int, int) { return 0; }
int blit_logic(int, int, int, int, int, int, int, int) { return 0; }
int blit_checker(int, int, int, int, int, int, int, int, int, int) { return 0; }
int blit_blend(int, int, int, int, int, int, int, int) { return 0; }
int blit_shade(int, int, int, int, int, int, int, int, int) { return 0; }
int blit_stretch(int, int, int, int, int, int, int, int, int, int) { return 0; }
void particle_burst(int, int, double, int, int, int) {}
void particle_step() {}
int blit_rotated(int, int, int, int, int, int, int, int, int, int, int) { return 0; }
