// System input of the simulated desktop: cursor, mouse and key events, key state and
// keyboard layouts.
#include <algorithm>

#include "platform/sim/keyboard.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::Point;

void SimDesktop::MoveCursor(int64_t x, int64_t y) {
  cursor_.x = static_cast<int32_t>(std::clamp<int64_t>(x, 0, screenWidth_ - 1));
  cursor_.y = static_cast<int32_t>(std::clamp<int64_t>(y, 0, screenHeight_ - 1));
}

bool SimDesktop::SetCursorPos(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  MoveCursor(x, y);
  Trace(TraceRecord("cursor").Int("x", x).Int("y", y));
  return true;
}

Point SimDesktop::GetCursorPos() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

namespace {

// mouse_event flags.
constexpr uint32_t kMove = 0x0001, kAbsolute = 0x8000, kXDown = 0x0080, kXUp = 0x0100;
struct ButtonFlags {
  uint32_t down, up;
  int vk;
};
constexpr ButtonFlags kButtons[] = {
    {0x0002, 0x0004, 0x01}, {0x0008, 0x0010, 0x02}, {0x0020, 0x0040, 0x04}};

// keybd_event flags.
constexpr uint32_t kExtended = 0x0001, kKeyUp = 0x0002, kScanCode = 0x0008;
constexpr uint32_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kLeftShift = 0xA0;

// Key state is kept for the sided modifier keys, as the system does: the generic Shift is
// the left one unless its scan code is the right one's, the generic Ctrl and Alt are the
// right ones when sent as extended keys.
uint32_t SidedKey(uint32_t vk, uint32_t scan, bool extended) {
  if (vk == kShift) return scan == 0x36 ? kLeftShift + 1 : kLeftShift;
  if (vk == kControl || vk == kMenu) return kLeftShift + 2 * (vk - kShift) + (extended ? 1 : 0);
  return vk;
}

}  // namespace

void SimDesktop::TrackButtons(uint32_t flags, int32_t data) {
  for (const ButtonFlags& b : kButtons) {
    if (flags & b.down) held_[b.vk] = true;
    if (flags & b.up) held_[b.vk] = false;
  }
  int xvk = data == 1 ? 0x05 : data == 2 ? 0x06 : 0;
  if (xvk && (flags & kXDown)) held_[xvk] = true;
  if (xvk && (flags & kXUp)) held_[xvk] = false;
}

// Absolute moves are in 0 to 65535 across the screen; relative ones in pixels (the
// system's mouse acceleration is not modelled).
void SimDesktop::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  std::lock_guard lock(mutex_);
  if ((flags & kMove) && (flags & kAbsolute)) {
    MoveCursor(int64_t{dx} * screenWidth_ / 65536, int64_t{dy} * screenHeight_ / 65536);
  } else if (flags & kMove) {
    MoveCursor(int64_t{cursor_.x} + dx, int64_t{cursor_.y} + dy);
  }
  TrackButtons(flags, data);
  Trace(
      TraceRecord("mouse").Unsigned("flags", flags).Int("dx", dx).Int("dy", dy).Int("data", data));
}

void SimDesktop::KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) {
  std::lock_guard lock(mutex_);
  uint32_t key = (flags & kScanCode) ? MapKey(layout_, scan, 3) : vk;
  key = SidedKey(key, scan, flags & kExtended);
  if (key > 0 && key < held_.size()) held_[key] = !(flags & kKeyUp);
  Trace(TraceRecord("key").Unsigned("vk", vk).Unsigned("scan", scan).Unsigned("flags", flags));
}

// The generic Shift, Ctrl and Alt keys are down while either side is.
int16_t SimDesktop::GetAsyncKeyState(int vk) {
  std::lock_guard lock(mutex_);
  if (vk <= 0 || vk >= static_cast<int>(held_.size())) return 0;
  bool down = held_[vk];
  if (vk >= static_cast<int>(kShift) && vk <= static_cast<int>(kMenu)) {
    uint32_t left = kLeftShift + 2 * (vk - kShift);
    down = held_[left] || held_[left + 1];
  }
  return down ? static_cast<int16_t>(0x8000) : 0;
}

std::string SimDesktop::ActiveLayout() {
  std::lock_guard lock(mutex_);
  return layout_;
}

bool SimDesktop::ActivateLayout(const std::string& id) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> normal = NormalLayoutId(id);
  if (normal) layout_ = *normal;
  TraceRecord r("layout");
  r.Text("id", id);
  if (!normal) r.Bool("ok", false);
  Trace(r);
  return normal.has_value();
}

int16_t SimDesktop::VkKeyScan(char c) {
  std::lock_guard lock(mutex_);
  return KeyScanFor(layout_, c);
}

uint32_t SimDesktop::MapVirtualKey(uint32_t code, uint32_t mapType) {
  std::lock_guard lock(mutex_);
  return MapKey(layout_, code, mapType);
}

bool SimDesktop::SetKeyHeld(int vk, bool down) {
  std::lock_guard lock(mutex_);
  if (vk <= 0 || vk >= static_cast<int>(held_.size())) return false;
  held_[SidedKey(vk, 0, false)] = down;
  return true;
}

}  // namespace kestrix::sim
