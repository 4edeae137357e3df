#include "second/window/key_state.h"

namespace v2::window {

int virtual_key_of(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    default: break;
  }
  if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
    return qt_key;  // Qt's codes of letters and digits are their upper-case ASCII, as virtual keys are
  return 0;
}

void KeyState::key_event(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return;
  const int vk = virtual_key_of(event.key());
  if (vk <= 0) return;
  if (event.type() == QEvent::KeyPress) {
    held_.set(size_t(vk));
    pressed_since_read_.set(size_t(vk));
  } else if (event.type() == QEvent::KeyRelease) {
    held_.reset(size_t(vk));
  }
}

int KeyState::read(int virtual_key) {
  if (virtual_key <= 0 || virtual_key >= 256) return 0;
  const size_t k = size_t(virtual_key);
  const bool down = held_.test(k) || pressed_since_read_.test(k);
  pressed_since_read_.reset(k);
  return down ? 1 : 0;
}

void KeyState::release_all() {
  held_.reset();
  pressed_since_read_.reset();
}

}  // namespace v2::window
