#include "platform/x11/error_trap.h"

#include <unistd.h>

#include <mutex>
#include <set>
#include <vector>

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

// A lost connection is reported once; each caller then sees its call fail.
int QuietIoError(Display*) {
  return 0;
}

std::mutex lostMutex;
std::set<Display*>& Lost() {
  static std::set<Display*> lost;
  return lost;
}

void KeepRunning(Display* display, void*) {
  std::lock_guard lock(lostMutex);
  Lost().insert(display);
}
}  // namespace

void SurviveConnectionLoss(Display* display) {
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
}

void CloseConnection(Display* display) {
  {
    std::lock_guard lock(lostMutex);
    if (Lost().erase(display)) {
      close(ConnectionNumber(display));
      // Still referenced to the end, never freed (not even by static destructors).
      static auto* kept = new std::vector<Display*>;
      kept->push_back(display);
      return;
    }
  }
  XCloseDisplay(display);
}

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
    XSetIOErrorHandler(QuietIoError);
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
