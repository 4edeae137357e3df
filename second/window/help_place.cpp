#include "second/window/help_place.h"

#include <algorithm>

namespace v2::window {

QRect help_place(const QRect& game, const QRect& view, QSize wanted, const QRect& free) {
  const QSize size = wanted.boundedTo(free.size());
  const int free_right = free.x() + free.width(), free_bottom = free.y() + free.height();
  const int right_room = free_right - (game.x() + game.width() + HELP_GAP);
  const int left_room = game.x() - HELP_GAP - free.x();
  int x = 0, width = size.width();
  if (right_room >= width) {
    x = free_right - right_room;
  } else if (left_room >= width) {
    x = game.x() - HELP_GAP - width;
  } else if (std::max(left_room, right_room) >= HELP_MIN_WIDTH) {
    // Narrower, on the side with more room, so that it covers nothing of the game.
    width = std::max(left_room, right_room);
    x = right_room >= left_room ? free_right - right_room : free.x();
  } else {
    // The screen has no room beside the game: over its right side, the labels, and the view
    // left in sight as far as the screen allows.
    const int beside_view = free_right - (view.x() + view.width() + HELP_GAP);
    if (beside_view >= HELP_MIN_WIDTH) width = std::min(width, beside_view);
    x = free_right - width;
  }
  const int y = std::clamp(game.y(), free.y(), free_bottom - size.height());
  return {x, y, width, size.height()};
}

}  // namespace v2::window
