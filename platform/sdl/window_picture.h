// What the SDL host's window shows: the newest 8-bit frame, scaled by the largest whole factor
// that fits and centred with black bars, drawn one of two ways.
//   GL (SDL's renderer): the frame through its palette into a texture the renderer scales; for
//     a graphics card, which does the scaling.
//   software (the window's own surface): the frame converted and scaled here, and only the rows
//     that changed sent to the window system; for a machine whose GL would be a software
//     rasteriser anyway (no graphics card, a virtual or remote X server).
// VX_PRESENT=gl or VX_PRESENT=software chooses; otherwise an X server without direct rendering
// (no DRI2 or DRI3) gets software at once, and elsewhere the renderer is opened and given up
// for software when it is not hardware (SDL's software renderer, Mesa's llvmpipe, softpipe or
// swrast).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host.h"

class WindowPicture {
 public:
  ~WindowPicture() { close(); }

  // Host, once the window exists: chooses the way to draw. false: there is none.
  bool open(SDL_Window* window);
  // Host, before the window goes.
  void close();
  bool software() const { return surface_path_; }

  // Host, on every present: false when the frame equals the newest one (pixels and palette).
  bool take_frame(const uint8_t* pixels, int pitch, int width, int height, const platform::PaletteEntry* palette);
  // Host, when the window system lost what the window showed (uncovered, resized, device reset).
  void contents_lost();
  // Host, on a device reset under GL: the texture is gone.
  void textures_lost();

  // Host, when an update is due: the newest frame (or black) onto the window.
  void draw();

 private:
  void draw_with_renderer();
  void draw_on_surface();
  bool open_renderer();
  bool fill_texture();
  void mark_all_rows();

  SDL_Window* window_ = nullptr;
  bool surface_path_ = false;  // the software path (else the renderer's)
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  bool texture_current_ = false;  // the texture holds frame_ through palette_
  std::vector<uint8_t> frame_;    // the newest frame, rows of frame_width_ bytes
  int frame_width_ = 0, frame_height_ = 0;
  platform::PaletteEntry palette_[256] = {};  // the newest frame's palette
  bool have_frame_ = false;                   // frame_ holds a presented frame
  std::vector<uint8_t> row_changed_;          // software: rows not yet drawn on the surface since they changed
  bool all_rows_changed_ = true;              // software: every row, the bars and the colours are owed
  bool surface_sent_ = false;                 // software: the window system has the whole surface
  SDL_Surface* surface_ = nullptr;            // software: the surface last drawn on
  int surface_width_ = 0, surface_height_ = 0;
  uint32_t colours_[256] = {};   // software: palette_ in the surface's pixel format
  std::vector<SDL_Rect> rects_;  // software: the changed rows' rectangles of one update
};
