// Key state by virtual-key code, kept from the window's key events: a key counts while it is
// held, and a press that came and went between two reads still counts once.
#pragma once
#include <QKeyEvent>
#include <bitset>

namespace v2::window {

class KeyState {
 public:
  // The window's event filter: a press or release of a key the game knows (auto-repeats
  // change nothing).
  void key_event(const QKeyEvent& event);
  // The tick: non-zero while the key is held or was pressed since the last read of it.
  int read(int virtual_key);
  // Focus lost: a key released elsewhere never sends its release here.
  void release_all();

 private:
  std::bitset<256> held_, pressed_since_read_;
};

// The virtual-key code of a Qt key (arrows, Shift, letters, digits, Space, Enter, Escape),
// or 0 for a key the game has no code for.
int virtual_key_of(int qt_key);

}  // namespace v2::window
