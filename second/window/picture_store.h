// The window's off-screen pictures: the stage and frame pictures, BackMap, the tile and
// character pictures with their masks, and the ending, all as RGB32 images; and the copies
// between them with the three raster operations the game draws with.
#pragma once
#include <QImage>

#include "second/core/machine.h"

namespace v2::window {

class PictureStore {
 public:
  // Window start: cuts the pictures out of the built-in sheets (tiles and masks, the
  // character and its masks, the ending). A sheet that cannot be read leaves its pictures
  // black and is named on standard error.
  PictureStore();

  // The picture a core reference names, or null for a kind or index that has none.
  QImage* find(v2::Picture which);
  // The title picture shown before the first game.
  const QImage& title() const { return title_; }
  // The 32 x 32 icon, clear where it is black.
  const QImage& icon() const { return icon_; }
  // The help document: tile k (0..6) and character pose k (0..3), each on black.
  QImage tile(int code) const { return tiles_[code]; }
  QImage character(int pose) const { return characters_[pose]; }

  // Every drawing step of the game: the w x h rectangle at (sx, sy) of `source` onto (dx, dy)
  // of `dest` with `op`. Both sides are clipped; source pixels outside their picture read as
  // black. A picture copied onto itself reads the pixels as they were before the copy.
  void copy(v2::Picture dest, int dx, int dy, v2::Picture source, int sx, int sy, int w, int h,
            v2::RasterOp op);

 private:
  QImage stage_, frame_, back_map_, ending_, title_, icon_;
  QImage tiles_[7], tile_masks_[7];  // masks only for 2..6; 0 and 1 stay null
  QImage characters_[4], character_masks_[4];
};

// Copies with a raster operation between two RGB32 images (the routine under copy()).
void raster_copy(QImage& dest, int dx, int dy, const QImage& source, int sx, int sy, int w, int h,
                 v2::RasterOp op);

}  // namespace v2::window
