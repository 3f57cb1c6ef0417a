/*
 * Turns a key list into the journal events that type it, and can hand them to a recorder. The list
 * is read from left to right: a modifier prefix only sets a flag, and the next key typed, whether
 * a character or a name in braces, puts the flagged modifiers' downs and ups around its own and
 * clears the flags. The flags and the growing event list live in the writer, so each conversion
 * gets a fresh one.
 */
#include "input/keys_to_macro.h"

#include "input/key_names.h"

namespace kestrix {

using platform::JournalEvent;

namespace {

constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;
constexpr uint32_t kEventSpacingMs = 50;

bool LetterOrFunctionKey(uint16_t vk) {
  return (vk >= 'A' && vk <= 'Z') || (vk >= 0x70 && vk <= 0x7B);
}

class MacroWriter {
 public:
  explicit MacroWriter(platform::Desktop& desktop) : desktop_(desktop) {}

  MacroKeys Convert(std::string_view list);

 private:
  void Add(uint32_t message, uint16_t vk);
  void KeyDown(uint16_t vk);
  void KeyUp(uint16_t vk);
  void TypeKey(uint16_t key);
  // Under Alt without Ctrl, letters and function keys go as system keys (menu keys).
  bool SystemKey(uint16_t vk) const { return alt_ && !ctrl_ && LetterOrFunctionKey(vk); }

  platform::Desktop& desktop_;
  MacroKeys out_;
  bool alt_ = false, ctrl_ = false, shift_ = false;
};

void MacroWriter::Add(uint32_t message, uint16_t vk) {
  uint32_t scan = desktop_.MapVirtualKey(vk, 0) & 0xFF;
  // The index alone gives the time: the first event gets 0, the second 50, the third 100.
  uint32_t time = static_cast<uint32_t>(out_.events.size()) * kEventSpacingMs;
  out_.events.push_back(JournalEvent{message, vk | (scan << 8), scan, time, 0});
}

void MacroWriter::KeyDown(uint16_t vk) {
  bool system = vk == kVkMenu || SystemKey(vk);
  Add(system ? platform::wm::kSysKeyDown : platform::wm::kKeyDown, vk);
}

void MacroWriter::KeyUp(uint16_t vk) {
  // Alt's own release is a plain key-up though its press is a system one: "@{F4}" style input
  // gives system downs for Alt and the function key, a system up for the function key, then a
  // plain up for Alt.
  Add(SystemKey(vk) ? platform::wm::kSysKeyUp : platform::wm::kKeyUp, vk);
}

// A key's own Shift bit brings Shift unless Ctrl is pressed; the "~" prefix always does.
void MacroWriter::TypeKey(uint16_t key) {
  const uint16_t vk = key & 0xFF;
  if (alt_) KeyDown(kVkMenu);
  if (ctrl_) KeyDown(kVkControl);
  const bool shift = ((key & 0x100) && !ctrl_) || shift_;
  if (shift) KeyDown(kVkShift);
  KeyDown(vk);
  KeyUp(vk);
  if (shift) KeyUp(kVkShift);
  shift_ = false;
  if (ctrl_) KeyUp(kVkControl);
  // Cleared only after the key's own up, because SystemKey reads this flag to choose the message.
  ctrl_ = false;
  if (alt_) KeyUp(kVkMenu);
  alt_ = false;
}

MacroKeys MacroWriter::Convert(std::string_view list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '@') {
      alt_ = true;
    } else if (c == '^') {
      ctrl_ = true;
    } else if (c == '~') {
      shift_ = true;
    } else if (c == '{') {
      // Without a closing brace the rest of the list is taken as the name, and moving i to end
      // finishes the loop.
      size_t close = list.find('}', i + 1);
      size_t end = close == std::string_view::npos ? list.size() : close;
      std::string_view name = list.substr(i + 1, end - i - 1);
      std::optional<KeyNameMatch> key;
      if (name.size() <= kMaxMacroKeyName) key = FindKeyName(name);
      if (!key) {
        out_.result = kKeysToMacroBadName;
        break;
      }
      TypeKey(key->value);
      i = end;
    } else if (int16_t v = desktop_.VkKeyScan(c); v != -1) {
      TypeKey(static_cast<uint16_t>(v));
    }
  }
  return std::move(out_);
}

}  // namespace

MacroKeys KeysToMacroEvents(platform::Desktop& desktop, std::string_view list) {
  return MacroWriter(desktop).Convert(list);
}

int KeysToMacro(TRecorder& recorder, platform::Desktop& desktop, std::string_view list) {
  MacroKeys keys = KeysToMacroEvents(desktop, list);
  recorder.ReplaceEvents(std::move(keys.events));
  return keys.result;
}

}  // namespace kestrix
