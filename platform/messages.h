// The message queue of the program's one window: posted messages, the window procedure and
// the numbers the engine uses. Single-threaded: only the frame loop's thread calls these.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t WM_CREATE = 1;
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_CLOSE = 16;
constexpr uint32_t WM_QUIT = 18;
constexpr uint32_t WM_ACTIVATEAPP = 28;
constexpr uint32_t WM_KEYDOWN = 256;
constexpr uint32_t WM_KEYUP = 257;
constexpr uint32_t MM_MCINOTIFY = 953;
constexpr intptr_t MCI_NOTIFY_SUCCESSFUL = 1;

using WindowHandle = int;  // 0 = none; the one window is 1
struct Message {
  WindowHandle window;
  uint32_t message;
  intptr_t wparam;
  intptr_t lparam;
};
using WindowProc = intptr_t (*)(WindowHandle, uint32_t, intptr_t, intptr_t);

// Shell, at start: registers the procedure, opens the host window, sends WM_CREATE. Returns 1 or 0.
WindowHandle create_window(const char* caption, WindowProc proc);
// Shell, at shutdown: sends WM_DESTROY and closes the host window.
void destroy_window(WindowHandle window);
// Anyone: appends a message; it is dispatched when the loop pumps.
void post_message(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Window procedure on WM_DESTROY: posts WM_QUIT with the exit code.
void post_quit_message(int exit_code);
// Frame loop: pumps host events, then 1 if a message waits (copied, not removed), else 0.
int peek_message(Message* out);
// Frame loop: removes the next message; 0 when it is WM_QUIT, else 1. Never blocks if one waits.
int get_message(Message* out);
// Frame loop: nothing to translate here (keys are polled); kept for the loop's shape.
void translate_message(const Message* message);
// Frame loop: calls the window procedure with the message; returns its result.
intptr_t dispatch_message(const Message* message);
// Anyone: calls the window procedure at once (as a synchronous send).
intptr_t send_message(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// The window procedure's fallback for messages it does not handle: returns 0.
intptr_t default_window_proc(WindowHandle, uint32_t, intptr_t, intptr_t);
// Tests: drops every queued message and the registered window.
void reset_messages();

}  // namespace platform
