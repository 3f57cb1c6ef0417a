#include "platform/x11/error_trap.h"

#include <mutex>

namespace kestrix::x11 {

namespace {
// Errors are handled on the thread that reads them from the connection, which is the
// thread making the calls: each desktop serialises its calls on its own display.
thread_local ErrorTrap* current = nullptr;

// Waits for the server only while some request has not been answered yet: a request with
// a reply has had its error (if any) handled by the time the reply is read.
void SyncPending(Display* display) {
  if (LastKnownRequestProcessed(display) + 1 < NextRequest(display)) XSync(display, False);
}
}  // namespace

int HandleXError(Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = current; trap; trap = trap->outer_) {
    if (trap->display_ == display) {
      trap->lastError_ = event->error_code;
      break;
    }
  }
  return 0;
}

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(HandleXError);
  });
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(current) {
  InstallErrorHandler();
  // The outer trap's requests still in flight keep reporting to it.
  if (outer_ && outer_->display_ == display) SyncPending(display);
  current = this;
}

ErrorTrap::~ErrorTrap() {
  // Requests still in flight report their errors here, not to whoever comes next.
  SyncPending(display_);
  current = outer_;
}

bool ErrorTrap::Ok() {
  SyncPending(display_);
  return lastError_ == 0;
}

}  // namespace kestrix::x11
