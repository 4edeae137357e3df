// Where the help window goes: beside the game without covering it wherever the screen allows,
// and always wholly inside the screen's free area, so that no part of the document is out of
// the player's reach.
#pragma once
#include <QRect>
#include <QSize>

namespace v2::window {

constexpr int HELP_GAP = 8;          // pixels between the game and the help
constexpr int HELP_MIN_WIDTH = 200;  // narrower, the document is more scrolling than reading

// The help window's frame for a wanted frame size `wanted` next to the game's frame `game` on
// a screen whose free area is `free`: to the right of the game when it fits there, else to its
// left; else narrowed to the wider of the two sides when that is at least HELP_MIN_WIDTH;
// else against the free area's right edge, over the game but narrowed (down to HELP_MIN_WIDTH)
// to leave the game's `view` in sight. Level with the game's top as far as the free area
// allows; never larger than the free area.
QRect help_place(const QRect& game, const QRect& view, QSize wanted, const QRect& free);

}  // namespace v2::window
