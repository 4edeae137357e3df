#include "platform/messages.h"

#include <deque>

#include "platform/host.h"

namespace platform {

namespace {
struct Queue {
  std::deque<Message> messages;
  WindowProc proc = nullptr;
  bool window_alive = false;
};
Queue queue;
}  // namespace

void reset_messages() { queue = Queue{}; }

WindowHandle create_window(const char* caption, WindowProc proc) {
  queue.proc = proc;
  queue.window_alive = true;
  host().open_window(caption);  // a missing display shows up when the display is created
  send_message(1, WM_CREATE, 0, 0);
  return 1;
}

void destroy_window(WindowHandle window) {
  if (!queue.window_alive) return;
  send_message(window, WM_DESTROY, 0, 0);
  queue.window_alive = false;
  host().close_window();
}

void post_message(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  queue.messages.push_back(Message{window, message, wparam, lparam});
}

void post_quit_message(int exit_code) { post_message(0, WM_QUIT, exit_code, 0); }

int peek_message(Message* out) {
  host().pump_events();
  if (queue.messages.empty()) return 0;
  if (out) *out = queue.messages.front();
  return 1;
}

int get_message(Message* out) {
  if (queue.messages.empty()) host().pump_events();
  if (queue.messages.empty()) {  // callers only get after a peek; hand back an inert message
    if (out) *out = Message{0, 0, 0, 0};
    return 1;
  }
  Message m = queue.messages.front();
  queue.messages.pop_front();
  if (out) *out = m;
  return m.message == WM_QUIT ? 0 : 1;
}

void translate_message(const Message*) {}

intptr_t dispatch_message(const Message* message) {
  if (!message || message->window == 0) return 0;
  return send_message(message->window, message->message, message->wparam, message->lparam);
}

intptr_t send_message(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  if (!queue.proc || !queue.window_alive) return 0;
  return queue.proc(window, message, wparam, lparam);
}

intptr_t default_window_proc(WindowHandle, uint32_t, intptr_t, intptr_t) { return 0; }

}  // namespace platform
