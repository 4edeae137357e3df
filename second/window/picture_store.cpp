#include "second/window/picture_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The built-in sheets live in a static library: naming their registration links them in.
static void register_built_in_pictures() { Q_INIT_RESOURCE(vextor2_pictures); }

namespace v2::window {

namespace {

constexpr QRgb OPAQUE_BLACK = 0xFF000000u;

QImage black_picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(OPAQUE_BLACK);
  return img;
}

// A built-in sheet as RGB32, or a black one of the expected size when it cannot be read.
QImage load_sheet(const char* name, int w, int h) {
  QImage img(QString(":/vextor2/") + name);
  if (img.isNull() || img.width() < w || img.height() < h) {
    std::fprintf(stderr, "Vextor2: cannot read the built-in picture %s\n", name);
    return black_picture(w, h);
  }
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

namespace {

// One span of a destination row with `Op`: from `in`, or from black where `in` is null.
template <v2::RasterOp Op>
void apply(QRgb* out, const QRgb* in, int n) {
  if (!in) {
    if constexpr (Op == v2::RasterOp::SRCPAINT) {
      for (int i = 0; i < n; ++i) out[i] |= OPAQUE_BLACK;
    } else {
      std::fill(out, out + n, OPAQUE_BLACK);  // copying black, or anything and black
    }
  } else if constexpr (Op == v2::RasterOp::SRCCOPY) {
    std::memcpy(out, in, sizeof(QRgb) * size_t(n));
  } else if constexpr (Op == v2::RasterOp::SRCAND) {
    for (int i = 0; i < n; ++i) out[i] = (out[i] & in[i]) | OPAQUE_BLACK;
  } else {
    for (int i = 0; i < n; ++i) out[i] |= in[i];
  }
}

// Destination rows y0..y1-1, columns x0..x1-1 (clipped), reading the source shifted by
// (sx - dx, sy - dy): each row is at most three spans, black before the source, the source,
// black after it.
template <v2::RasterOp Op>
void copy_rows(QImage& dest, int x0, int x1, int y0, int y1, const QImage& from, int shift_x, int shift_y) {
  const int sw = from.width(), sh = from.height();
  // The columns that read inside the source, clipped to the destination's.
  const int in_first = std::clamp(-shift_x, x0, x1), in_end = std::clamp(sw - shift_x, in_first, x1);
  for (int y = y0; y < y1; ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(dest.scanLine(y));
    const int row = y + shift_y;
    if (row < 0 || row >= sh) {
      apply<Op>(out + x0, nullptr, x1 - x0);
      continue;
    }
    apply<Op>(out + x0, nullptr, in_first - x0);
    if (in_end > in_first)
      apply<Op>(out + in_first, reinterpret_cast<const QRgb*>(from.constScanLine(row)) + (in_first + shift_x),
                in_end - in_first);
    apply<Op>(out + in_end, nullptr, x1 - in_end);
  }
}

}  // namespace

void raster_copy(QImage& dest, int dx, int dy, const QImage& source, int sx, int sy, int w, int h,
                 v2::RasterOp op) {
  // Clip the destination; the source reads black outside it.
  const int64_t x0 = std::max(0, dx), y0 = std::max(0, dy);
  const int64_t x1 = std::min<int64_t>(dest.width(), int64_t{dx} + std::max(0, w));
  const int64_t y1 = std::min<int64_t>(dest.height(), int64_t{dy} + std::max(0, h));
  if (x0 >= x1 || y0 >= y1) return;
  const QImage* from = &source;
  QImage before;
  if (source.constBits() == dest.constBits()) {
    before = source.copy();  // the same picture: read it as it was
    from = &before;
  }
  // A shift beyond any picture's size reads only black; kept in range so the sums stay small.
  const int64_t limit = int64_t{1} << 24;
  const int shift_x = int(std::clamp<int64_t>(int64_t{sx} - dx, -limit, limit));
  const int shift_y = int(std::clamp<int64_t>(int64_t{sy} - dy, -limit, limit));
  const int cx0 = int(x0), cx1 = int(x1), cy0 = int(y0), cy1 = int(y1);
  switch (op) {
    case v2::RasterOp::SRCCOPY:
      copy_rows<v2::RasterOp::SRCCOPY>(dest, cx0, cx1, cy0, cy1, *from, shift_x, shift_y);
      break;
    case v2::RasterOp::SRCAND:
      copy_rows<v2::RasterOp::SRCAND>(dest, cx0, cx1, cy0, cy1, *from, shift_x, shift_y);
      break;
    case v2::RasterOp::SRCPAINT:
      copy_rows<v2::RasterOp::SRCPAINT>(dest, cx0, cx1, cy0, cy1, *from, shift_x, shift_y);
      break;
  }
}

PictureStore::PictureStore() {
  using v2::CELL_PIXELS;
  register_built_in_pictures();
  stage_ = black_picture(v2::STAGE_PICTURE_WIDTH, v2::STAGE_PICTURE_HEIGHT);
  frame_ = black_picture(v2::STAGE_PICTURE_WIDTH, v2::STAGE_PICTURE_HEIGHT);
  back_map_ = black_picture(CELL_PIXELS, CELL_PIXELS);
  // Sheets: pictures along the top row, each mask under its picture.
  const QImage tiles = load_sheet("tiles.bmp", 7 * CELL_PIXELS, 2 * CELL_PIXELS);
  for (int k = 0; k < 7; ++k) {
    tiles_[k] = tiles.copy(k * CELL_PIXELS, 0, CELL_PIXELS, CELL_PIXELS);
    if (k >= 2) tile_masks_[k] = tiles.copy(k * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS, CELL_PIXELS);
  }
  const QImage characters = load_sheet("chara.bmp", 4 * CELL_PIXELS, 2 * CELL_PIXELS);
  for (int k = 0; k < 4; ++k) {
    characters_[k] = characters.copy(k * CELL_PIXELS, 0, CELL_PIXELS, CELL_PIXELS);
    character_masks_[k] = characters.copy(k * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS, CELL_PIXELS);
  }
  ending_ = load_sheet("ending.bmp", v2::VIEW_SIZE, v2::VIEW_SIZE).copy(0, 0, v2::VIEW_SIZE, v2::VIEW_SIZE);
  title_ = load_sheet("title.bmp", v2::VIEW_SIZE, v2::VIEW_SIZE).copy(0, 0, v2::VIEW_SIZE, v2::VIEW_SIZE);
  icon_ = load_sheet("icon.bmp", CELL_PIXELS, CELL_PIXELS).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < icon_.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(icon_.scanLine(y));
    for (int x = 0; x < icon_.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == 0) row[x] = 0;
  }
}

QImage* PictureStore::find(v2::Picture which) {
  const int i = which.index;
  switch (which.kind) {
    case v2::PictureKind::STAGE: return &stage_;
    case v2::PictureKind::FRAME: return &frame_;
    case v2::PictureKind::BACK_MAP: return &back_map_;
    case v2::PictureKind::ENDING: return &ending_;
    case v2::PictureKind::MAP_PIC: return i >= 0 && i < 7 ? &tiles_[i] : nullptr;
    case v2::PictureKind::MAP_BACK: return i >= 2 && i < 7 ? &tile_masks_[i] : nullptr;
    case v2::PictureKind::CH: return i >= 0 && i < 4 ? &characters_[i] : nullptr;
    case v2::PictureKind::CH_MASK: return i >= 0 && i < 4 ? &character_masks_[i] : nullptr;
  }
  return nullptr;
}

void PictureStore::copy(v2::Picture dest, int dx, int dy, v2::Picture source, int sx, int sy, int w, int h,
                        v2::RasterOp op) {
  QImage* to = find(dest);
  const QImage* from = find(source);
  if (!to || !from) return;
  raster_copy(*to, dx, dy, *from, sx, sy, w, h, op);
}

}  // namespace v2::window
