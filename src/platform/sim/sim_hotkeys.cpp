// Global hot keys of the simulated desktop: registrations kept in the desktop object and
// fired by the presses tests make with PressHotKey.
#include <utility>

#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

namespace {

// The system's texts for an id or key in use, and for a bad key or modifier.
constexpr const char* kAlreadyRegistered = "Hot key is already registered.";
constexpr const char* kInvalidParameter = "The parameter is incorrect.";
constexpr uint32_t kAllModifiers =
    platform::mod::kAlt | platform::mod::kControl | platform::mod::kShift | platform::mod::kWin;
// MOD_NOREPEAT changes nothing here: a simulated press never repeats.
constexpr uint32_t kNoRepeat = 0x4000;

}  // namespace

bool SimDesktop::RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
  modifiers &= ~kNoRepeat;
  if ((modifiers & ~kAllModifiers) != 0 || vk == 0 || vk > 0xFE) {
    error = kInvalidParameter;
    return false;
  }
  std::lock_guard lock(mutex_);
  std::pair key{modifiers, vk};
  bool taken = hotKeysElsewhere_.count(key) > 0 || hotKeys_.count(id) > 0;
  for (const auto& [otherId, otherKey] : hotKeys_) taken = taken || otherKey == key;
  if (taken) {
    error = kAlreadyRegistered;
    return false;
  }
  hotKeys_.emplace(id, key);
  return true;
}

bool SimDesktop::UnregisterHotKey(int id) {
  std::lock_guard lock(mutex_);
  return hotKeys_.erase(id) > 0;
}

void SimDesktop::SetHotKeyHandler(std::function<void(int id)> handler) {
  std::lock_guard lock(hotKeyHandlerMutex_);
  hotKeyHandler_ = std::move(handler);
}

bool SimDesktop::PressHotKey(uint32_t modifiers, uint32_t vk) {
  int fired = 0;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, key] : hotKeys_) {
      if (key == std::pair{modifiers, vk}) {
        fired = id;
        found = true;
      }
    }
  }
  if (!found) return false;
  // Outside the desktop's lock: the handler may call the desktop.
  std::lock_guard lock(hotKeyHandlerMutex_);
  if (hotKeyHandler_) hotKeyHandler_(fired);
  return true;
}

void SimDesktop::TakeHotKeyElsewhere(uint32_t modifiers, uint32_t vk, bool taken) {
  std::lock_guard lock(mutex_);
  if (taken) {
    hotKeysElsewhere_.insert({modifiers, vk});
  } else {
    hotKeysElsewhere_.erase({modifiers, vk});
  }
}

}  // namespace kestrix::sim
