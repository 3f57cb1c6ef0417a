/*
 * Turns a key list into system-wide key events, one character or braced name at a time. A prefix
 * character presses its modifier at once and sets a program-wide flag; the next key goes out while
 * the modifier is down, and the flagged modifiers are let go right after it. A nonempty list is
 * left through Finish, which releases prefixes no key followed and undoes a layout switch. An
 * empty list forces the modifiers up instead.
 */
#include "input/send_keys_ex.h"

#include <algorithm>
#include <array>

#include "input/key_names.h"
#include "input/keyboard_layouts.h"

namespace kestrix {

namespace {

constexpr uint8_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkRightShift = 0xA1;
constexpr uint8_t kShiftScan = 0x2A;
constexpr uint32_t kExtendedKey = 0x0001, kKeyUp = 0x0002;
// The longest a pause sleeps before the stop test is asked again.
constexpr uint32_t kPausePollMs = 10;

class SendExTyper {
 public:
  SendExTyper(platform::Desktop& desktop, int32_t pauseMs, const SendExStop& stop, SendExMode mode)
      : desktop_(desktop), pauseMs_(pauseMs), stop_(stop), mode_(mode) {}

  int Type(std::string_view list);
  void ReleaseAllModifiers();

 private:
  bool Stopping() const { return stop_ && stop_(); }
  void Modifier(uint8_t vk, bool down);
  void ShiftState(uint8_t state, bool down);
  void PressKey(uint16_t v);
  void ReleasePrefixes();
  void TypeCharacter(char c);
  int Finish(int result);
  void Pause();

  platform::Desktop& desktop_;
  int32_t pauseMs_;
  // Held by reference, so the caller's function has to outlive the typer.
  const SendExStop& stop_;
  SendExMode mode_;
  // True while the layout stands one switch away from where the list began; it also picks the
  // direction of the next switch.
  bool switched_ = false;
};

// Shift goes with the left Shift key's scan code, as the system's own Shift does.
void SendExTyper::Modifier(uint8_t vk, bool down) {
  uint8_t scan = vk == kVkShift ? kShiftScan : static_cast<uint8_t>(desktop_.MapVirtualKey(vk, 0));
  desktop_.KeyEvent(vk, scan, down ? 0 : kKeyUp);
}

// state is the high byte of a VkKeyScan result: 1 is Shift, 2 Ctrl, 4 Alt. A character typed with
// AltGr has 6, which presses Ctrl and then Alt.
void SendExTyper::ShiftState(uint8_t state, bool down) {
  if (state & 1) Modifier(kVkShift, down);
  if (state & 2) Modifier(kVkControl, down);
  if (state & 4) Modifier(kVkMenu, down);
}

// exchange reads and clears a flag in one step, so of two scripts typing at once only one sends
// the key-up for a given prefix.
void SendExTyper::ReleasePrefixes() {
  SendExPrefixes& flags = SendExModifierFlags();
  if (flags.alt.exchange(false)) Modifier(kVkMenu, false);
  if (flags.ctrl.exchange(false)) Modifier(kVkControl, false);
  if (flags.shift.exchange(false)) Modifier(kVkShift, false);
}

// A pending Shift prefix sends the key as an extended key, which is how Shift+End and
// the like reach the target as the navigation keys rather than the keypad's.
void SendExTyper::PressKey(uint16_t v) {
  // The low byte is the key and the high byte its shift state: 0x0141 is key 0x41 with Shift held.
  const uint8_t k = static_cast<uint8_t>(v & 0xFF);
  const uint8_t s = static_cast<uint8_t>(desktop_.MapVirtualKey(k, 0));
  const uint8_t state = static_cast<uint8_t>(v >> 8);
  ShiftState(state, true);
  if (mode_ != SendExMode::ReleaseOnly) {
    desktop_.KeyEvent(k, s, SendExModifierFlags().shift ? kExtendedKey : 0);
  }
  desktop_.clock().SleepMs(1);
  // With PressOnly the key itself stays down, yet its shift state and the prefixes are still
  // released below.
  if (mode_ != SendExMode::PressOnly) desktop_.KeyEvent(k, s, kKeyUp);
  ShiftState(state, false);
  ReleasePrefixes();
  Pause();
}

// A pause of 25 sleeps 10, 10 and 5 ms with the stop test before each; zero or a negative pause
// sleeps not at all.
void SendExTyper::Pause() {
  int64_t remaining = pauseMs_;
  while (remaining > 0 && !Stopping()) {
    uint32_t step = static_cast<uint32_t>(std::min<int64_t>(remaining, kPausePollMs));
    desktop_.clock().SleepMs(step);
    remaining -= step;
  }
}

// A character the active layout lacks gets one layout switch, alternately to the next and
// the previous layout; one that no layout types is skipped.
void SendExTyper::TypeCharacter(char c) {
  int16_t v = desktop_.VkKeyScan(c);
  if (v == -1 && SwitchLayout(desktop_, !switched_)) {
    switched_ = !switched_;
    v = desktop_.VkKeyScan(c);
  }
  if (v != -1) PressKey(static_cast<uint16_t>(v));
}

int SendExTyper::Finish(int result) {
  ReleasePrefixes();
  // Switches alternate in direction, so an even number has already cancelled out and only an odd
  // one needs this step back.
  if (switched_) SwitchLayout(desktop_, false);
  return result;
}

int SendExTyper::Type(std::string_view list) {
  SendExPrefixes& flags = SendExModifierFlags();
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '@') {
      flags.alt = true;
      Modifier(kVkMenu, true);
    } else if (c == '^') {
      flags.ctrl = true;
      Modifier(kVkControl, true);
    } else if (c == '~') {
      flags.shift = true;
      Modifier(kVkShift, true);
    } else if (c == '{') {
      // Without a closing brace the rest of the list is the name. Setting i to end leaves it on
      // the brace, which the loop then steps over, or at the list's size, which ends the loop.
      size_t close = list.find('}', i + 1);
      size_t end = close == std::string_view::npos ? list.size() : close;
      std::optional<KeyNameMatch> key = FindKeyName(list.substr(i + 1, end - i - 1));
      if (!key) return Finish(kSendExUnknownName);
      PressKey(key->value);
      i = end;
    } else {
      TypeCharacter(c);
    }
    // A stopped list returns the same code as a finished one, so the result does not tell them
    // apart.
    if (Stopping()) return Finish(kSendExDone);
  }
  return Finish(kSendExDone);
}

// Sends the key-ups whatever the flags say, because a modifier may be held down by something other
// than a pending prefix.
void SendExTyper::ReleaseAllModifiers() {
  SendExPrefixes& flags = SendExModifierFlags();
  flags.alt = flags.ctrl = flags.shift = false;
  uint8_t rightShiftScan = static_cast<uint8_t>(desktop_.MapVirtualKey(kVkRightShift, 0));
  desktop_.KeyEvent(kVkRightShift, rightShiftScan, kExtendedKey | kKeyUp);
  Modifier(kVkShift, true);
  Modifier(kVkShift, false);
  Modifier(kVkControl, false);
  Modifier(kVkMenu, false);
}

// Entry n is what eight single-bit steps make of byte n, so KeyListIdentity handles a whole byte
// with one lookup. For n = 128, seven shifts bring the bit down to 1 and the eighth gives
// 0xEDB88320.
std::array<uint32_t, 256> BuildCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

SendExPrefixes& SendExModifierFlags() {
  static SendExPrefixes flags;
  return flags;
}

int SendKeysEx(platform::Desktop& desktop, std::string_view list, int32_t pauseMs,
               const SendExStop& stop, SendExMode mode) {
  SendExTyper typer(desktop, pauseMs, stop, mode);
  // Here mode, pauseMs and stop play no part.
  if (list.empty()) {
    typer.ReleaseAllModifiers();
    return kSendExDone;
  }
  return typer.Type(list);
}

// An empty list keeps the start value 0xFFFFFFFF. Equal lists give equal numbers, but two
// different lists can share one.
uint32_t KeyListIdentity(std::string_view list) {
  static const std::array<uint32_t, 256> table = BuildCrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : list) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace kestrix
