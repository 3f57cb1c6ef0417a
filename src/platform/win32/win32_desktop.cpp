#include "platform/win32/win32_api.h"
//
#include "platform/win32/win32_desktop.h"

#include "base/clock.h"
#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_journal.h"

namespace kestrix::win32 {

namespace {

// One set for the whole process: two desktops of one process must exclude each other as
// two processes do.
std::shared_ptr<HeldLockNames> ProcessHeldLocks() {
  static const auto held = std::make_shared<HeldLockNames>();
  return held;
}

}  // namespace

// Asking for the desktop window first makes sure the system has set up this process's
// desktop before the first input call. Wine starts its desktop process on that call;
// until the desktop process has set the screen's size, Wine clips the cursor to an empty
// screen, so a first SetCursorPos would be lost.
Win32Desktop::Win32Desktop()
    : heldLocks_(ProcessHeldLocks()),
      hotKeys_(std::make_unique<HotKeyThread>()),
      journal_(std::make_unique<Win32Journal>(SystemClock())) {
  ::GetDesktopWindow();
}

// The hot keys' thread goes first: a handler running meanwhile may still call the journal.
Win32Desktop::~Win32Desktop() {
  hotKeys_.reset();
  journal_.reset();
}

// Tick counts and waits run on the machine's monotonic clock.
Clock& Win32Desktop::clock() {
  return SystemClock();
}

}  // namespace kestrix::win32
