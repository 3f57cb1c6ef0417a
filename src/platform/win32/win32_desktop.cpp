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

Win32Desktop::Win32Desktop()
    : heldLocks_(ProcessHeldLocks()),
      hotKeys_(std::make_unique<HotKeyThread>()),
      journal_(std::make_unique<Win32Journal>(SystemClock())) {}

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
