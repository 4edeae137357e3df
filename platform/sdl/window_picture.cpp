#include "platform/sdl/window_picture.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/frame_scale.h"

namespace {

using platform::PaletteEntry;

// Where the frame goes in an out_w x out_h screen: the largest whole factor, centred; on a
// screen smaller than the frame (factor 0) the largest rectangle of the frame's shape.
struct Placement {
  SDL_Rect rect;
  int factor;
};

Placement place(int out_w, int out_h, int w, int h) {
  Placement p{};
  p.factor = std::min(out_w / w, out_h / h);
  if (p.factor >= 1) {
    p.rect.w = w * p.factor;
    p.rect.h = h * p.factor;
  } else if (int64_t(out_w) * h < int64_t(out_h) * w) {
    p.rect.w = out_w;
    p.rect.h = static_cast<int>(int64_t(h) * out_w / w);
  } else {
    p.rect.h = out_h;
    p.rect.w = static_cast<int>(int64_t(w) * out_h / h);
  }
  p.rect.x = (out_w - p.rect.w) / 2;
  p.rect.y = (out_h - p.rect.h) / 2;
  return p;
}

// The black bars around `picture` on an out_w x out_h screen (none where it touches the edge).
int bars_around(const SDL_Rect& picture, int out_w, int out_h, SDL_Rect bars[4]) {
  int n = 0;
  const int below = picture.y + picture.h, right = picture.x + picture.w;
  if (picture.y > 0) bars[n++] = SDL_Rect{0, 0, out_w, picture.y};
  if (below < out_h) bars[n++] = SDL_Rect{0, below, out_w, out_h - below};
  if (picture.x > 0) bars[n++] = SDL_Rect{0, picture.y, picture.x, picture.h};
  if (right < out_w) bars[n++] = SDL_Rect{right, picture.y, out_w - right, picture.h};
  return n;
}

enum class Choice { BY_DISPLAY, GL, SOFTWARE };

Choice asked_path() {
  const char* asked = std::getenv("VX_PRESENT");
  if (!asked || !*asked) return Choice::BY_DISPLAY;
  if (SDL_strcasecmp(asked, "gl") == 0) return Choice::GL;
  if (SDL_strcasecmp(asked, "software") == 0) return Choice::SOFTWARE;
  std::fprintf(stderr, "VX_PRESENT=%s is neither gl nor software: choosing by the display\n", asked);
  return Choice::BY_DISPLAY;
}

// An X server without DRI2 or DRI3 gives no direct rendering: GL there is Mesa's software
// rasteriser. Asked without opening GL, which would cost its start-up and its memory.
bool x_server_lacks_direct_rendering(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
  int opcode = 0, event = 0, error = 0;
  return !XQueryExtension(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
         !XQueryExtension(info.info.x11.display, "DRI2", &opcode, &event, &error);
#else
  (void)window;
  return false;
#endif
}

// The renderer's GL names a software rasteriser (its context is current once it is made).
bool renderer_is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned GL_RENDERER_NAME = 0x1F01;
  const char* name = get_string ? reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

// The window surface is drawn four bytes a pixel; other formats go through the renderer.
bool surface_usable(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // SDL would put GL under the surface
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface && surface->format->BytesPerPixel == 4;
}

}  // namespace

bool WindowPicture::open(SDL_Window* window) {
  close();
  window_ = window;
  const Choice choice = asked_path();
  bool software =
      choice == Choice::SOFTWARE || (choice == Choice::BY_DISPLAY && x_server_lacks_direct_rendering(window));
  if (!software) {
    if (!open_renderer()) {
      software = choice != Choice::GL;
    } else if (choice == Choice::BY_DISPLAY && renderer_is_software(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      software = true;
    }
  }
  surface_path_ = software && surface_usable(window);
  if (!surface_path_ && !renderer_ && !open_renderer()) {
    window_ = nullptr;
    return false;
  }
  mark_all_rows();
  return true;
}

bool WindowPicture::open_renderer() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // No vertical sync: the frame loop keeps its own time.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

void WindowPicture::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
  surface_path_ = false;
  have_frame_ = false;
  texture_current_ = false;
}

void WindowPicture::mark_all_rows() {
  all_rows_changed_ = true;
  surface_sent_ = false;
  texture_current_ = false;
}

bool WindowPicture::take_frame(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry* palette) {
  const bool same_shape = have_frame_ && width == frame_width_ && height == frame_height_;
  const bool same_palette = same_shape && std::memcmp(palette, palette_, sizeof palette_) == 0;
  if (!same_shape) {
    frame_width_ = width;
    frame_height_ = height;
    frame_.resize(static_cast<size_t>(width) * height);
    row_changed_.assign(static_cast<size_t>(height), 0);
  }
  bool changed = !same_palette;
  for (int y = 0; y < height; ++y) {
    uint8_t* kept = &frame_[static_cast<size_t>(y) * width];
    const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    if (same_shape && std::memcmp(kept, row, width) == 0) continue;
    std::memcpy(kept, row, width);
    row_changed_[y] = 1;
    changed = true;
  }
  if (!changed) return false;
  if (!same_palette) {
    std::memcpy(palette_, palette, sizeof palette_);
    all_rows_changed_ = true;
  }
  have_frame_ = true;
  texture_current_ = false;
  return true;
}

void WindowPicture::contents_lost() { surface_sent_ = false; }

void WindowPicture::textures_lost() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_current_ = false;
}

void WindowPicture::draw() {
  if (surface_path_) draw_on_surface();
  else if (renderer_) draw_with_renderer();
}

// Puts the newest frame into the texture through its palette; false when there is none.
bool WindowPicture::fill_texture() {
  if (!have_frame_) return false;
  if (texture_current_) return true;
  if (!texture_ || texture_width_ != frame_width_ || texture_height_ != frame_height_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_width_,
                                 frame_height_);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_width_ = frame_width_;
    texture_height_ = frame_height_;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | uint32_t(palette_[i].red) << 16 | uint32_t(palette_[i].green) << 8 | palette_[i].blue;
  void* target = nullptr;
  int target_pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &target, &target_pitch) != 0) return false;
  frame_scale::scale_rows(frame_.data(), frame_width_, frame_width_, 0, frame_height_, colours, 1,
                          static_cast<uint8_t*>(target), target_pitch, frame_scale::best_level());
  SDL_UnlockTexture(texture_);
  texture_current_ = true;
  return true;
}

void WindowPicture::draw_with_renderer() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  int out_w = 0, out_h = 0;
  if (fill_texture() && SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) == 0 && out_w > 0 && out_h > 0) {
    // Only the bars are filled: clearing what the picture then covers costs a whole screen.
    const Placement p = place(out_w, out_h, texture_width_, texture_height_);
    SDL_Rect bars[4];
    const int n = bars_around(p.rect, out_w, out_h, bars);
    if (n > 0) SDL_RenderFillRects(renderer_, bars, n);
    SDL_RenderCopy(renderer_, texture_, nullptr, &p.rect);
  } else {
    SDL_RenderClear(renderer_);
  }
  SDL_RenderPresent(renderer_);
}

void WindowPicture::draw_on_surface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) {
    std::fprintf(stderr, "cannot draw the window: %s\n", SDL_GetError());
    return;
  }
  if (s != surface_ || s->w != surface_width_ || s->h != surface_height_) {
    surface_ = s;
    surface_width_ = s->w;
    surface_height_ = s->h;
    mark_all_rows();
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const uint32_t black = SDL_MapRGB(s->format, 0, 0, 0);
  uint8_t* pixels = static_cast<uint8_t*>(s->pixels);
  if (!have_frame_) {
    SDL_FillRect(s, nullptr, black);
  } else {
    const Placement p = place(s->w, s->h, frame_width_, frame_height_);
    uint8_t* at = pixels + static_cast<ptrdiff_t>(p.rect.y) * s->pitch + static_cast<ptrdiff_t>(p.rect.x) * 4;
    if (all_rows_changed_ || p.factor < 1) {
      for (int i = 0; i < 256; ++i)
        colours_[i] = SDL_MapRGB(s->format, palette_[i].red, palette_[i].green, palette_[i].blue);
      SDL_Rect bars[4];
      const int n = bars_around(p.rect, s->w, s->h, bars);
      if (n > 0) SDL_FillRects(s, bars, n, black);
      if (p.factor >= 1)
        frame_scale::scale_rows(frame_.data(), frame_width_, frame_width_, 0, frame_height_, colours_, p.factor, at,
                                s->pitch, frame_scale::best_level());
      else
        frame_scale::fit_frame(frame_.data(), frame_width_, frame_width_, frame_height_, colours_, at, s->pitch,
                               p.rect.w, p.rect.h);
      all_rows_changed_ = false;
      surface_sent_ = false;
    } else {
      rects_.clear();
      for (int y = 0; y < frame_height_;) {
        if (!row_changed_[y]) {
          ++y;
          continue;
        }
        int end = y;
        while (end < frame_height_ && row_changed_[end]) ++end;
        frame_scale::scale_rows(frame_.data(), frame_width_, frame_width_, y, end, colours_, p.factor, at, s->pitch,
                                frame_scale::best_level());
        rects_.push_back(SDL_Rect{p.rect.x, p.rect.y + y * p.factor, p.rect.w, (end - y) * p.factor});
        y = end;
      }
    }
    std::fill(row_changed_.begin(), row_changed_.end(), 0);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // Each rectangle is one put to the window system: many small ones cost more than one span.
  constexpr size_t MOST_RECTS = 16;
  if (surface_sent_ && rects_.size() > MOST_RECTS) {
    const SDL_Rect& last = rects_.back();
    rects_.front().h = last.y + last.h - rects_.front().y;
    rects_.resize(1);
  }
  if (!surface_sent_) {
    SDL_UpdateWindowSurface(window_);
    surface_sent_ = true;
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  rects_.clear();
}
