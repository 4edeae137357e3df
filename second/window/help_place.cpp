#include "second/window/help_place.h"

#include <algorithm>

namespace v2window {

QRect help_place(const QRect& game, QSize wanted, const QRect& free) {
  constexpr int GAP = 8;  // pixels between the game and the help
  const QSize size = wanted.boundedTo(free.size());
  const int free_right = free.x() + free.width(), free_bottom = free.y() + free.height();
  int x = game.x() + game.width() + GAP;
  if (x + size.width() > free_right) {
    x = game.x() - GAP - size.width();
    if (x < free.x()) x = free_right - size.width();
  }
  const int y = std::clamp(game.y(), free.y(), free_bottom - size.height());
  return {QPoint(x, y), size};
}

}  // namespace v2window
