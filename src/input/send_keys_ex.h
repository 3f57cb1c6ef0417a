#pragma once
// System-wide key input for sendex and its held form: a key list typed with keybd_event,
// so the keys reach whatever window has the keyboard focus.
//
// A key list is text: "@", "^" and "~" make the next key an Alt, Ctrl or Shift
// combination; "{name}" is a key of the key-name table; any other character is the key
// that types it in the active layout (switching layout once when it has none).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace kestrix {

enum class SendExMode { PressAndRelease = 0, PressOnly = 1, ReleaseOnly = 2 };

inline constexpr int kSendExDone = 0;
inline constexpr int kSendExUnknownName = 3;

// The pending Alt, Ctrl and Shift prefixes. They belong to the whole program, not to one
// script: two scripts typing with sendex at once mix their modifiers.
struct SendExPrefixes {
  std::atomic<bool> alt{false};
  std::atomic<bool> ctrl{false};
  std::atomic<bool> shift{false};
};
SendExPrefixes& SendExModifierFlags();

// Asked after every character and during the pauses; true ends the list early.
using SendExStop = std::function<bool()>;

// Types the list. pauseMs is slept after every key; stop (the owning script's stop test,
// or empty) ends the list early. An empty list lets go of Shift, Ctrl and Alt. Returns
// kSendExUnknownName when a name in braces is not a key name (the keys before it stay
// typed). On every return no prefix is left pressed and a layout switched for the list
// is switched back.
int SendKeysEx(platform::Desktop& desktop, std::string_view list, int32_t pauseMs,
               const SendExStop& stop, SendExMode mode);

// The identity by which sendex_up finds the holder of a key list: the list's CRC-32
// (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, no final inversion).
uint32_t KeyListIdentity(std::string_view list);

}  // namespace kestrix
