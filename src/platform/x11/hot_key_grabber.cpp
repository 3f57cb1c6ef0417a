#include "platform/x11/hot_key_grabber.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/x11/connection_wait.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/keymap.h"

namespace kestrix::x11 {

namespace {

// The system's texts for a key or id in use, and for a bad key or modifier.
constexpr const char* kAlreadyRegistered = "Hot key is already registered.";
constexpr const char* kInvalidParameter = "The parameter is incorrect.";
constexpr const char* kNoSuchKey = "The keyboard has no key for this virtual key.";
constexpr uint32_t kModAlt = 0x0001, kModControl = 0x0002, kModShift = 0x0004, kModWin = 0x0008;
// MOD_NOREPEAT is accepted; a held key's repeats still fire (X repeats the press).
constexpr uint32_t kModNoRepeat = 0x4000;

bool ToXState(uint32_t modifiers, unsigned int& state) {
  modifiers &= ~kModNoRepeat;
  if (modifiers & ~(kModAlt | kModControl | kModShift | kModWin)) return false;
  state = ((modifiers & kModAlt) ? Mod1Mask : 0) | ((modifiers & kModControl) ? ControlMask : 0) |
          ((modifiers & kModShift) ? ShiftMask : 0) | ((modifiers & kModWin) ? Mod4Mask : 0);
  return true;
}

}  // namespace

std::unique_ptr<HotKeyGrabber> HotKeyGrabber::Open(const std::string& displayName,
                                                   std::function<void(int id)> handler) {
  InstallErrorHandler();
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) return nullptr;
  SurviveConnectionLoss(display);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<HotKeyGrabber>(
      new HotKeyGrabber(display, pipeFds[0], pipeFds[1], std::move(handler)));
}

HotKeyGrabber::HotKeyGrabber(Display* display, int wakeRead, int wakeWrite,
                             std::function<void(int id)> handler)
    : display_(display),
      root_(DefaultRootWindow(display)),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      handler_(std::move(handler)) {
  thread_ = std::thread([this] { Run(); });
}

HotKeyGrabber::~HotKeyGrabber() {
  char stop = 1;
  (void)!write(wakeWrite_, &stop, 1);
  thread_.join();
  close(wakeRead_);
  close(wakeWrite_);
  CloseConnection(display_);  // its grabs go with it
}

// NumLock is whichever modifier the Num_Lock key sets (Mod2 on nearly every keyboard).
unsigned int HotKeyGrabber::LockMasks() {
  unsigned int numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
  return LockMask | (numLock ? numLock : Mod2Mask);
}

bool HotKeyGrabber::Register(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
  unsigned int state = 0;
  if (!ToXState(modifiers, state) || vk == 0 || vk > 0xFE) {
    error = kInvalidParameter;
    return false;
  }
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  KeySym sym = VkToKeySym(vk, false);
  KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  if (keycode == 0) {
    error = kNoSuchKey;
    return false;
  }
  // Our own grab of the same key would not fail on X: it would only be made again.
  bool taken = grabs_.count(id) > 0;
  for (const auto& [otherId, grab] : grabs_) {
    taken = taken || (grab.keycode == keycode && grab.state == state);
  }
  if (taken) {
    error = kAlreadyRegistered;
    return false;
  }
  unsigned int locks = LockMasks();
  for (unsigned int variant : {0u, locks & LockMask, locks & ~LockMask, locks}) {
    XGrabKey(display_, keycode, state | variant, root_, False, GrabModeAsync, GrabModeAsync);
  }
  bool ok = trap.Ok();
  if (!ok) {
    // Another client holds one of the variants (BadAccess): let go of those we got.
    error = trap.LastError() == BadAccess ? kAlreadyRegistered : kInvalidParameter;
    Ungrab({keycode, state});
  } else {
    grabs_.emplace(id, Grab{keycode, state});
  }
  Nudge();
  return ok;
}

// The round trips of a call may have queued events while the thread sleeps on the
// socket, which would not show them: wake it to look.
void HotKeyGrabber::Nudge() {
  char nudge = 0;
  (void)!write(wakeWrite_, &nudge, 1);
}

// Releases only this connection's grabs, whoever holds the other variants.
void HotKeyGrabber::Ungrab(const Grab& grab) {
  ErrorTrap trap(display_);
  unsigned int locks = LockMasks();
  for (unsigned int variant : {0u, locks & LockMask, locks & ~LockMask, locks}) {
    XUngrabKey(display_, grab.keycode, grab.state | variant, root_);
  }
  trap.Ok();
}

bool HotKeyGrabber::Unregister(int id) {
  std::lock_guard lock(mutex_);
  auto it = grabs_.find(id);
  if (it == grabs_.end()) return false;
  Ungrab(it->second);
  grabs_.erase(it);
  Nudge();
  return true;
}

void HotKeyGrabber::SetHandler(std::function<void(int id)> handler) {
  std::lock_guard lock(handlerMutex_);
  handler_ = std::move(handler);
}

void HotKeyGrabber::Run() {
  for (;;) {
    std::vector<XKeyEvent> presses;
    {
      std::lock_guard lock(mutex_);
      ErrorTrap trap(display_);
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress) presses.push_back(event.xkey);
      }
    }
    // Outside the lock: the handler may register and unregister keys.
    for (const XKeyEvent& press : presses) Dispatch(press);
    if (!presses.empty()) continue;
    {
      std::lock_guard lock(mutex_);
      if (XEventsQueued(display_, QueuedAlready) > 0) continue;
    }
    if (!WaitForInputOrWake(display_, wakeRead_)) return;
  }
}

void HotKeyGrabber::Dispatch(const XKeyEvent& event) {
  int id = 0;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    unsigned int state =
        event.state & ~LockMasks() &
        (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
    for (const auto& [grabId, grab] : grabs_) {
      if (grab.keycode == event.keycode && grab.state == state) {
        id = grabId;
        found = true;
      }
    }
  }
  if (!found) return;
  std::lock_guard lock(handlerMutex_);
  if (handler_) handler_(id);
}

}  // namespace kestrix::x11
