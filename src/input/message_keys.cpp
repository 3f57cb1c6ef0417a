#include "input/message_keys.h"

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/evaluator.h"
#include "input/key_holders.h"
#include "input/key_names.h"
#include "input/keyboard_layouts.h"

namespace kestrix {

namespace {

constexpr uint32_t kKeyDown = platform::wm::kKeyDown, kKeyUp = platform::wm::kKeyUp;
constexpr uint32_t kChar = platform::wm::kChar;
constexpr uint32_t kFirstPress = 0x00000001u, kReleased = 0xC0000001u, kRepeated = 0x00000003u;
constexpr uint8_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkRightShift = 0xA1;
constexpr uint32_t kExtendedKey = 0x0001, kKeyEventUp = 0x0002;

// lParam travels as the 32-bit program would pass it: sign-extended.
int64_t AsLParam(uint32_t value) {
  return static_cast<int32_t>(value);
}

// The words of the parameter text, numbered from 1 (a stand-in command word in front).
struct Parameters {
  explicit Parameters(std::string text) : line("_ " + std::move(text)) {}
  Word At(int n) const { return RawWord(line, n); }
  std::string line;
};

bool InBraces(const std::string& word) {
  return word.size() >= 2 && word.front() == '{' && word.back() == '}';
}

// "{ num_4 }" names the key num_4: a text wholly in one pair of braces loses them.
std::string WithoutEnclosingBraces(std::string text) {
  if (InBraces(text) && text.find('{', 1) == std::string::npos) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

class MessageKeys {
 public:
  MessageKeys(TScanThread& runner, SendVariant variant)
      : runner_(runner), desktop_(runner.env().desktop), variant_(variant) {}

  void Run(const std::string& parameterText);
  void TypeText(const std::string& text);

 private:
  uint32_t KeyValue(const KeyNameMatch& key);
  void Deliver(uint32_t msg, uint32_t wparam, uint32_t lparam, bool synchronous);
  void DeliverKey(const KeyNameMatch& key, const std::string& second);
  void PressAndRelease(uint32_t key, uint32_t scan, uint32_t character);
  void HoldDown(uint32_t key, uint32_t scan, uint32_t character, const std::string& second);
  void SystemModifiers(uint8_t state, bool down);
  void TypeCharacter(char c, bool& switched);

  TScanThread& runner_;
  platform::Desktop& desktop_;
  SendVariant variant_;
};

// For send, keys named by the character they type are translated through the active
// layout, shift state included in the high byte (so "A" goes as Shift+A's value).
uint32_t MessageKeys::KeyValue(const KeyNameMatch& key) {
  if (variant_.synchronous || key.kind == KeyValueKind::VirtualKey) return key.value;
  int16_t v = desktop_.VkKeyScan(static_cast<char>(key.value));
  return v == -1 ? key.value : static_cast<uint16_t>(v);
}

void MessageKeys::Deliver(uint32_t msg, uint32_t wparam, uint32_t lparam, bool synchronous) {
  if (synchronous) {
    desktop_.SendMessage(runner_.LineWorkWindow, msg, wparam, AsLParam(lparam));
  } else {
    desktop_.PostMessage(runner_.LineWorkWindow, msg, wparam, AsLParam(lparam));
  }
}

void MessageKeys::PressAndRelease(uint32_t key, uint32_t scan, uint32_t character) {
  const bool sync = variant_.synchronous;
  Deliver(kKeyDown, key, (scan << 16) + kFirstPress, sync);
  if (sync && character != 0) Deliver(kChar, character, (scan << 16) + kReleased, sync);
  Deliver(kKeyUp, key, (scan << 16) + kReleased, sync);
}

// The slot is taken before the key goes down, so that no key-down is ever sent without a
// holder to deliver its key-up.
void MessageKeys::HoldDown(uint32_t key, uint32_t scan, uint32_t character,
                           const std::string& second) {
  KeyHolderSlots& slots = HolderSlotsOf(runner_);
  std::optional<size_t> slot = slots.FreeSlot(HolderFamily::Keys);
  if (!slot) {
    runner_.WriteLog(runner_.CommandWord, kTooManyHeldKeys);
    return;
  }
  const bool sync = variant_.synchronous;
  Deliver(kKeyDown, key, (scan << 16) + kFirstPress, sync);
  if (sync && character != 0) Deliver(kChar, character, (scan << 16) + kReleased, sync);
  HeldKeyMessages held{runner_.LineWorkWindow, key, sync ? character : 0, (scan << 16) + kRepeated,
                       StrToIntDef(second, 0), sync};
  slots.Start(HolderFamily::Keys, *slot, std::make_unique<TTimerThread>(desktop_, held));
}

void MessageKeys::DeliverKey(const KeyNameMatch& key, const std::string& second) {
  const uint32_t value = KeyValue(key);
  const uint32_t scan = desktop_.MapVirtualKey(value & 0xFF, 0);
  const uint32_t character = desktop_.MapVirtualKey(key.value, 2) & 0xFF;
  switch (variant_.form) {
    case SendForm::Press:
      PressAndRelease(value, scan, character);
      break;
    case SendForm::Down:
      HoldDown(value, scan, character, second);
      break;
    case SendForm::Up:
      HolderSlotsOf(runner_).Release(HolderFamily::Keys, value);
      break;
  }
}

// Word 2 is a pause only when there is no word 3: "F1 100" waits after F1, while in
// "F1 100 F2" the 100 is no key name and starts the typed text.
void MessageKeys::Run(const std::string& parameterText) {
  Parameters params(WithoutEnclosingBraces(parameterText));
  const bool hasThird = params.At(3).start != 0;
  const std::string second = params.At(2).text;
  for (int n = 1;; ++n) {
    Word word = params.At(n);
    if (word.start == 0) return;
    std::string name = InBraces(word.text) ? word.text.substr(1, word.text.size() - 2) : word.text;
    std::optional<KeyNameMatch> key = FindKeyName(name);
    if (!key) {
      TypeText(name + params.line.substr(static_cast<size_t>(word.start - 1) + word.text.size()));
      return;
    }
    DeliverKey(*key, second);
    std::optional<int32_t> pause = hasThird ? std::nullopt : ParseInt32(second);
    if (pause && *pause >= 0) {
      runner_.DelayRoutine(std::to_string(*pause));
      return;
    }
  }
}

// Bit 0 of the shift state is pressed as the right Shift key; letting it go also sends
// the generic Shift down and up, which clears a Shift state some targets keep.
void MessageKeys::SystemModifiers(uint8_t state, bool down) {
  auto key = [&](uint8_t vk, uint32_t flags) {
    desktop_.KeyEvent(vk, static_cast<uint8_t>(desktop_.MapVirtualKey(vk, 0)), flags);
  };
  if (state & 1) {
    if (down) {
      key(kVkRightShift, 0);
    } else {
      key(kVkRightShift, kExtendedKey | kKeyEventUp);
      key(kVkShift, 0);
      key(kVkShift, kKeyEventUp);
    }
  }
  if (state & 2) key(kVkControl, down ? 0 : kKeyEventUp);
  if (state & 4) key(kVkMenu, down ? 0 : kKeyEventUp);
}

// A character the active layout lacks switches to the previous layout once; one that no
// layout types is skipped.
void MessageKeys::TypeCharacter(char c, bool& switched) {
  int16_t v = desktop_.VkKeyScan(c);
  if (v == -1 && SwitchLayout(desktop_, false)) {
    switched = !switched;
    v = desktop_.VkKeyScan(c);
  }
  if (v == -1) return;
  const uint32_t key = static_cast<uint16_t>(v);
  const uint32_t scan = desktop_.MapVirtualKey(key & 0xFF, 0);
  const uint8_t state = static_cast<uint8_t>(key >> 8);
  SystemModifiers(state, true);
  Deliver(kKeyDown, key, (scan << 16) + kFirstPress, true);
  Deliver(kChar, static_cast<unsigned char>(c), (scan << 16) + kReleased, true);
  Deliver(kKeyUp, key, (scan << 16) + kReleased, true);
  SystemModifiers(state, false);
}

void MessageKeys::TypeText(const std::string& text) {
  bool switched = false;
  for (char c : text) TypeCharacter(c, switched);
  if (switched) SwitchLayout(desktop_, false);
}

}  // namespace

void RunSendCommand(TScanThread& runner, SendVariant variant) {
  std::string text = Arg(runner, -1);
  MessageKeys(runner, variant).Run(text);
}

// The scan code is that of the upper-case character taken as a virtual key, which is
// right for Latin letters and digits.
void RunSay(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  const std::string text = Arg(runner, -1);
  const std::string second = SecondLayout(desktop);
  const bool switched = !EqualsNoCase1251(desktop.ActiveLayout(), second);
  if (switched) desktop.ActivateLayout(second);
  for (char c : text) {
    uint32_t scan = desktop.MapVirtualKey(static_cast<unsigned char>(UpperChar1251(c)), 0);
    desktop.SendMessage(runner.LineWorkWindow, kChar, static_cast<unsigned char>(c),
                        AsLParam((scan << 16) + kReleased));
  }
  desktop.SendMessage(runner.LineWorkWindow, kChar, '\r', 0);
  if (switched) desktop.ActivateLayout(kUsLayout);
}

}  // namespace kestrix
