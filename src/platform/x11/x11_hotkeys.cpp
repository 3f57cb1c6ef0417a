// Global hot keys and journal hooks of the X11 desktop: each on connections of its own.
#include "platform/x11/hot_key_grabber.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_journal.h"

namespace kestrix::x11 {

bool X11Desktop::RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
  HotKeyGrabber* grabber = nullptr;
  {
    std::lock_guard lock(hotKeysMutex_);
    if (!hotKeys_) {
      hotKeys_ = HotKeyGrabber::Open(options_.displayName, hotKeyHandler_);
      if (!hotKeys_) {
        error = "The X display cannot be opened.";
        return false;
      }
    }
    grabber = hotKeys_.get();
  }
  // Outside the lock: the grabber's handler may be calling this meanwhile.
  return grabber->Register(id, modifiers, vk, error);
}

bool X11Desktop::UnregisterHotKey(int id) {
  HotKeyGrabber* grabber = nullptr;
  {
    std::lock_guard lock(hotKeysMutex_);
    grabber = hotKeys_.get();
  }
  return grabber && grabber->Unregister(id);
}

void X11Desktop::SetHotKeyHandler(std::function<void(int id)> handler) {
  std::lock_guard setting(hotKeySetMutex_);
  HotKeyGrabber* grabber = nullptr;
  {
    std::lock_guard lock(hotKeysMutex_);
    hotKeyHandler_ = handler;
    grabber = hotKeys_.get();
  }
  // Waits for a running handler, which may itself be waiting for hotKeysMutex_.
  if (grabber) grabber->SetHandler(std::move(handler));
}

platform::JournalServices* X11Desktop::Journal() {
  return journal_.get();
}

}  // namespace kestrix::x11
