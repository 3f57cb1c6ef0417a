#pragma once
// The wait of the back-end's own X threads (the clipboard owner, the hot-key grabber):
// each reads events from a connection of its own and is woken through a pipe.
#include <X11/Xlib.h>

namespace kestrix::x11 {

// Waits until the connection has input or a byte arrives on wakeFd. False when the
// thread is to end: the byte is 1 (asked to stop), the pipe is closed, the wait fails or
// the connection is lost. Another byte only wakes the thread.
bool WaitForInputOrWake(Display* display, int wakeFd);

}  // namespace kestrix::x11
