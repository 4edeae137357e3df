// Every drawing operation and rectangle copy with arguments from the edges of their ranges,
// onto targets of several sizes: nothing may read or write outside a surface or a table, nor
// overflow (the sanitizer build catches either), and every lock taken is released.
#include <random>

#include "draw_session.h"
#include "engine/display/pictures.h"

namespace {

TEST(HostileArguments, StayInsideSurfacesAndTables) {
  DrawSession s(3);
  s.picture(1, 250, 240);
  s.picture(2, 16, 9);
  s.picture(3, 320, 240);
  s.picture(6, 4096, 4);
  const int edges[] = {INT32_MIN, INT32_MIN + 1, -100000, -4097, -321, -241, -17, -1, 0,    1,    2,    8,       15,
                       16,        17,          119,     120,   239,  240,  241, 255, 256, 319, 320, 321, 4095, 4096, 4097,
                       1 << 20,   100000000,   INT32_MAX - 1, INT32_MAX};
  std::mt19937 random(5);
  auto any = [&] { return random() % 4 == 0 ? static_cast<int>(random() % 700) - 200 : edges[random() % std::size(edges)]; };
  auto slot = [&] { return static_cast<int>(random() % 10) - 1; };
  auto angle = [&] { return random() % 3 == 0 ? any() : static_cast<int>(random() % 360); };
  const int targets[] = {-1, 2, 3, 5};
  for (int round = 0; round < 20000; ++round) {
    set_draw_target(targets[round % 4]);
    if (targets[round % 4] < 0) reset_draw_target();
    switch (round % 9) {
      case 0:
        average_rect(any(), any(), any(), any(), any());
        add_rect(any(), any(), any(), any(), any());
        logic_rect(any(), any(), any(), any(), any(), any());
        blend_rect(any(), any(), any(), any(), any());
        shade_rect(any(), any(), any(), any(), any());
        smear_rect(any(), any(), any(), any(), any());
        mosaic_rect(any(), any(), any(), any(), any(), any());
        checker_rect(any(), any(), any(), any(), any(), any(), any(), any());
        fill_rect(any(), any(), any(), any(), any());
        break;
      case 1:
        if (begin_draw()) {
          put_pixel(any(), any(), any());
          get_pixel(any(), any());
          blend_pixel(any(), any(), any());
          shade_pixel(any(), any(), any());
          draw_line(any(), any(), any(), any(), any(), any() & 1);
          draw_line_blend(any(), any(), any(), any(), any(), any() & 1);
          draw_line_shade(any(), any(), any(), any(), any(), 1);
          draw_ellipse(any(), any(), any(), any(), any(), any() & 1);
          blit_stretch(any(), any(), slot(), any(), any(), any(), any(), any(), any(), any());
          blit_stretch(random() % 50, random() % 50, slot(), random() % 20, random() % 20, random() % 300,
                       random() % 300, random() % 270, random() % 190, any());
          end_draw();
        }
        break;
      case 2:
        blit_average(any(), any(), slot(), any(), any(), any(), any(), any());
        blit_add(any(), any(), slot(), any(), any(), any(), any(), any(), any());
        blit_logic(any(), any(), slot(), any(), any(), any(), any(), any());
        blit_blend(any(), any(), slot(), any(), any(), any(), any(), any());
        blit_shade(any(), any(), slot(), any(), any(), any(), any(), any(), any());
        break;
      case 3:
        blit_mosaic(any(), any(), slot(), any(), any(), any(), any(), any(), any(), any());
        blit_checker(any(), any(), slot(), any(), any(), any(), any(), any(), any(), any());
        // Rectangles inside the slots, destinations anywhere.
        blit_average(static_cast<int>(random() % 400) - 40, static_cast<int>(random() % 300) - 30, 1, random() % 250,
                     random() % 240, random() % 251, random() % 241, any());
        blit_mosaic(any(), any(), 6, random() % 4096, 0, random() % 4097, random() % 5, any(), any(), any());
        break;
      case 4:
      case 5:
        blit_rotated(any(), any(), any(), any(), angle(), slot(), any(), any(), any(), any(), any());
        blit_rotated(any(), any(), any(), any(), angle(), 1, random() % 250, random() % 240, random() % 251,
                     random() % 241, any());
        blit_rotated(static_cast<int>(random() % 400) - 40, static_cast<int>(random() % 300) - 30,
                     static_cast<int>(random() % 400) - 40, static_cast<int>(random() % 300) - 30, angle(), 6,
                     random() % 4096, random() % 4, random() % 4097, random() % 5, any());
        break;
      case 6:
        if (round % 45 == 6) particle_burst(slot(), any(), any() / 1000.0, any(), any(), any());
        core.frame_time = (random() % 3) * 0.05;
        if (round % 5 == 0) particle_step();
        break;
      case 7:
        blit_keyed(any(), any(), slot(), any(), any(), any(), any());
        blit_opaque(any(), any(), slot(), any(), any(), any(), any());
        slot_blit_keyed(slot(), any(), any(), slot(), any(), any(), any(), any());
        slot_blit_opaque(slot(), any(), any(), slot(), any(), any(), any(), any());
        grab_keyed(any(), any(), slot(), any(), any(), any(), any());
        grab_opaque(any(), any(), slot(), any(), any(), any(), any());
        break;
      default:
        set_draw_target(any());
        break;
    }
  }
  reset_draw_target();
  for (int k : {1, 2, 3, 6}) EXPECT_FALSE(platform::surface_is_locked(slot_surface(k))) << k;
  EXPECT_FALSE(platform::surface_is_locked(display.back_buffer));
  EXPECT_EQ(draw.bracket_surface, nullptr);
}

}  // namespace
