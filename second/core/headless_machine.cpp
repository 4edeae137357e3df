#include "second/core/headless_machine.h"

#include <algorithm>

#include "second/core/game.h"
#include "second/core/raster_walk.h"

namespace v2 {
namespace {

Image blank(int width, int height, uint32_t colour) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, colour);
  return image;
}

// A picture on black with a coloured block in [x1, x2) x [y1, y2), and its mask.
void shape(Image* picture, Image* mask, int x1, int y1, int x2, int y2, uint32_t colour) {
  *picture = blank(CELL_PIXELS, CELL_PIXELS, COLOUR_BLACK);
  *mask = blank(CELL_PIXELS, CELL_PIXELS, COLOUR_WHITE);
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      picture->set(x, y, colour);
      mask->set(x, y, COLOUR_BLACK);
    }
  }
}

void plot(Image* image, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < image->width && y < image->height) image->set(x, y, colour);
}

}  // namespace

HeadlessMachine::HeadlessMachine(std::string stage_folder) : folder(std::move(stage_folder)) {
  stage_ = blank(STAGE_PICTURE_WIDTH, STAGE_PICTURE_HEIGHT, COLOUR_BLACK);
  frame_ = stage_;
  back_map_ = blank(CELL_PIXELS, CELL_PIXELS, COLOUR_BLACK);
  map_pic_[0] = blank(CELL_PIXELS, CELL_PIXELS, 0x000060);
  map_pic_[1] = blank(CELL_PIXELS, CELL_PIXELS, 0xA00000);
  map_back_[0] = blank(CELL_PIXELS, CELL_PIXELS, COLOUR_WHITE);
  map_back_[1] = map_back_[0];
  // Tiles 2..6: a block whose colour and place tell the code apart.
  const uint32_t tile_colours[7] = {0, 0, 0xC0C0C0, 0x808080, 0xE0E0E0, 0xFFFF00, 0x00FF00};
  for (int code = 2; code <= 6; ++code) {
    shape(&map_pic_[code], &map_back_[code], 8, 2 * code, 24, 2 * code + 16, tile_colours[code]);
  }
  // The character: a block 12 x 24, upright poses in the upper part, a marker for the facing.
  for (int pose = 0; pose < 4; ++pose) {
    const int top = pose < 2 ? 2 : 6;
    shape(&ch_[pose], &ch_mask_[pose], 10, top, 22, top + 24, 0xFF8000 + 0x20 * pose);
    const int eye_x = (pose % 2 == 0) ? 11 : 20;
    ch_[pose].set(eye_x, top + 4, 0x0000FF);
  }
  ending_ = blank(VIEW_SIZE, VIEW_SIZE, 0x808080);
  view_persistent = blank(VIEW_SIZE, VIEW_SIZE, COLOUR_BLACK);
  view_screen = view_persistent;
}

Image& HeadlessMachine::picture(Picture which) {
  const int i = which.index;
  switch (which.kind) {
    case PictureKind::STAGE: return stage_;
    case PictureKind::FRAME: return frame_;
    case PictureKind::BACK_MAP: return back_map_;
    case PictureKind::MAP_PIC: return map_pic_[std::clamp(i, 0, 6)];
    case PictureKind::MAP_BACK: return map_back_[std::clamp(i, 0, 6)];
    case PictureKind::CH: return ch_[std::clamp(i, 0, 3)];
    case PictureKind::CH_MASK: return ch_mask_[std::clamp(i, 0, 3)];
    case PictureKind::ENDING: return ending_;
  }
  return stage_;
}

void HeadlessMachine::copy(Picture dest, int dx, int dy, Picture source, int sx, int sy, int w,
                           int h, RasterOp op) {
  Image& to = picture(dest);
  // Copy through a scratch so that a picture copied onto itself reads its old pixels.
  const Image from = picture(source);
  for (int y = 0; y < h; ++y) {
    const int ty = dy + y, fy = sy + y;
    if (ty < 0 || ty >= to.height) continue;
    for (int x = 0; x < w; ++x) {
      const int tx = dx + x, fx = sx + x;
      if (tx < 0 || tx >= to.width) continue;
      const bool inside = fx >= 0 && fy >= 0 && fx < from.width && fy < from.height;
      const uint32_t s = inside ? from.at(fx, fy) : COLOUR_BLACK;
      uint32_t& d = to.pixels[size_t(ty) * to.width + tx];
      switch (op) {
        case RasterOp::SRCCOPY: d = s; break;
        case RasterOp::SRCAND: d &= s; break;
        case RasterOp::SRCPAINT: d |= s; break;
      }
    }
  }
}

void HeadlessMachine::view_show(Picture source, int sx, int sy) {
  const Image& from = picture(source);
  for (int y = 0; y < VIEW_SIZE; ++y) {
    for (int x = 0; x < VIEW_SIZE; ++x) {
      const int fx = sx + x, fy = sy + y;
      const bool inside = fx >= 0 && fy >= 0 && fx < from.width && fy < from.height;
      view_persistent.set(x, y, inside ? from.at(fx, fy) : COLOUR_BLACK);
    }
  }
  view_screen = view_persistent;
  ++frames_shown;
}

void HeadlessMachine::view_line(int x1, int y1, int x2, int y2, uint32_t colour) {
  ++lines_drawn;
  walk_line(x1, y1, x2, y2, [&](int x, int y) { plot(&view_screen, x, y, colour); });
}

void HeadlessMachine::view_circle(int cx, int cy, int radius, uint32_t colour) {
  circle_radii.push_back(radius);
  walk_circle(cx, cy, radius, [&](int x, int y) { plot(&view_screen, x, y, colour); });
}

void HeadlessMachine::view_clear() { view_screen = view_persistent; }

void HeadlessMachine::label_text(int label, const char* text) {
  if (label >= 1 && label <= 3) labels[label].text = text;
}

void HeadlessMachine::label_colour(int label, uint32_t colour) {
  if (label >= 1 && label <= 3) labels[label].colour = colour;
}

void HeadlessMachine::label_repaint(int label) {
  if (label >= 1 && label <= 3) {
    repaints.push_back({label, labels[label].text, labels[label].colour, clock_ns});
  }
}

void HeadlessMachine::play_sound(const char* file_name) { sounds.push_back({file_name, clock_ns}); }

int HeadlessMachine::key_down(int virtual_key) {
  return std::find(held_.begin(), held_.end(), virtual_key) != held_.end();
}

void HeadlessMachine::sleep_until_ns(int64_t deadline_ns) {
  ++sleeps;
  if (keep_screens) screens_at_pauses.push_back(view_screen);
  if (deadline_ns > clock_ns) {
    slept_ns += deadline_ns - clock_ns;
    clock_ns = deadline_ns;
  }
}

void HeadlessMachine::hold(int virtual_key) {
  if (!key_down(virtual_key)) held_.push_back(virtual_key);
}

void HeadlessMachine::release(int virtual_key) {
  held_.erase(std::remove(held_.begin(), held_.end(), virtual_key), held_.end());
}

void HeadlessMachine::release_all() { held_.clear(); }

int HeadlessMachine::tick() {
  clock_ns += 10'000'000;
  if (!timer_on) return 0;
  Timer1_Timer();
  return 1;
}

int HeadlessMachine::tick_with(std::initializer_list<int> keys) {
  for (int key : keys) hold(key);
  const int ran = tick();
  for (int key : keys) release(key);
  return ran;
}

}  // namespace v2
