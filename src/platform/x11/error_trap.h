#pragma once
// X errors as results. Xlib's default handler ends the process on any error, and a window
// that vanishes between two calls (the user closed it) raises BadWindow on the next one.
// A trap collects the errors of the calls made while it lives, on its own thread and
// display; errors outside any trap are dropped. Every X call of the desktop runs inside
// one.
#include <X11/Xlib.h>

namespace kestrix::x11 {

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server to answer every request so far; true when none of them failed.
  bool Ok();
  int LastError() const { return lastError_; }

 private:
  friend int HandleXError(Display* display, XErrorEvent* event);
  Display* display_;
  ErrorTrap* outer_;
  int lastError_ = 0;  // Success (0) or the X error code
};

// Installs the process-wide handler that feeds the traps; idempotent.
void InstallErrorHandler();

// A connection whose server goes away (the session ends, the server crashes) is left
// broken instead of ending the process: every later call on it fails.
void SurviveConnectionLoss(Display* display);

// Closes a connection; one that was lost is only let go (Xlib can wait forever closing it
// with threads), keeping its small state.
void CloseConnection(Display* display);

}  // namespace kestrix::x11
