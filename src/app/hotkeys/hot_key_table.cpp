#include "app/hotkeys/hot_key_table.h"

#include "input/key_names.h"
#include "platform/desktop.h"

namespace kestrix::hotkeys {

// clang-format off
const std::array<BuiltInHotKey, kBuiltInCount> kBuiltInHotKeys = {{
    {"hkScr", 0, "PrintScreen", "Print Screen"},
    {"hkSScript", kAlt, "Delete", "Start Script"},
    {"hkRec", kAlt, "Insert", "Record Macros"},
    {"hkRecStop", kAlt, "Home", "Stop Play\\Record"},
    {"hkPlay", kAlt, "End", "Play Macros"},
    {"hkSNames", 0, "Insert", "Show Names"},
    {"hkMove_1", kCtrl, "C", "Auto Move 1"},
    {"hk1", kCtrl, "1", "Button 1"},
    {"hk2", kCtrl, "2", "Button 2"},
    {"hk3", kCtrl, "3", "Button 3"},
    {"hk4", kCtrl, "4", "Button 4"},
    {"hk5", kCtrl, "5", "Button 5"},
    {"hkMes", kCtrl, "M", "Macros"},
    {"hkKestrixUO", kCtrl, "U", "Kestrix <-> UO"},
    {"hkMove_2", kCtrl, "X", "Auto Move 2"},
    {"hkMove_3", kCtrl, "Z", "Auto Move 3"},
    {"hkSetMove_1", kAlt, "C", "Set AutoMove 1"},
    {"hkSetMove_2", kAlt, "X", "Set AutoMove 2"},
    {"hkSetMove_3", kAlt, "Z", "Set AutoMove 3"},
    {"hkPScript", 0, "Pause", "Pause Script"},
    {"hkCharParams", kCtrl, "P", "Char Params"},
    {"hkLockAllScriptToUO", kCtrl | kAlt, "A", "Lock all Scripts"},
    {"hkClipboardConsoleText", kCtrl, "Insert", "Copy ConsoleText"},
    {"hkTransp", kAlt, "1", "Transparency"},
    {"hkPathF", kAlt, "2", "Path Finding"},
    {"hkCrimAct", kAlt, "3", "Criminal Actions"},
    {"hkARun", kAlt, "G", "Always Run"},
    {"hkStopAllScript", kCtrl | kAlt, "End", "Stop All Scripts"},
    {"hkSetWorkWindow", kCtrl, "A", "Set work window"},
    {"hkPauseAllScript", kAlt, "Pause", "Pause All Scripts"},
    {"hkStartAllScript", kCtrl | kAlt, "Home", "Start All Scripts"},
    {"hkShowScriptProcessing", kShift | kAlt, "S", "ShowScriptProcessing"},
    {"hkEnableAllHotKeys", kCtrl, "CapsLock", "Enable All HotKeys"},
    {"hkf", 0, "", ""},
}};
// clang-format on

namespace {

constexpr std::string_view kScriptListName = "sghkScriptHKList";

// The punctuation keys of a US layout, by the character they type unshifted or shifted.
std::optional<uint32_t> PunctuationKey(char c) {
  switch (c) {
    case '`':
      return 0xC0;
    case '-':
      return 0xBD;
    case '=':
      return 0xBB;
    case '\\':
      return 0xDC;
    case ',':
      return 0xBC;
    case '.':
      return 0xBE;
    case '/':
      return 0xBF;
    case ';':
      return 0xBA;
    case '\'':
      return 0xDE;
    case '[':
    case '{':
      return 0xDB;
    case ']':
    case '}':
      return 0xDD;
    default:
      return std::nullopt;
  }
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::array<HotKeyRecord, kRecordCount> DefaultTable() {
  std::array<HotKeyRecord, kRecordCount> table{};
  for (int i = 0; i < kBuiltInCount; ++i) {
    const BuiltInHotKey& b = kBuiltInHotKeys[static_cast<size_t>(i)];
    table[static_cast<size_t>(i)] =
        HotKeyRecord{std::string(b.name), b.flags, std::string(b.key), false, ""};
  }
  // The script records: placeholders until a script hot key is read or edited.
  for (int i = kBuiltInCount; i < kRecordCount; ++i) {
    HotKeyRecord& r = table[static_cast<size_t>(i)];
    r.flags = IsPauseRecord(i) ? kCtrl : kAlt;
    r.key = "S";
  }
  return table;
}

std::string ScriptRecordName(int script, bool pause) {
  return std::string(kScriptListName.substr(2)) + (pause ? "_Pause_" : "_") +
         std::to_string(script);
}

std::optional<int> ScriptOfName(std::string_view name) {
  size_t at = name.find('_');
  if (at != std::string_view::npos && name.substr(at + 1).starts_with("Pause_")) {
    at = name.find('_', at + 1);
  }
  if (at == std::string_view::npos || at + 1 >= name.size()) return std::nullopt;
  int number = 0;
  for (char c : name.substr(at + 1)) {
    if (c < '0' || c > '9' || number > kScriptCount) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string FormatKey(uint8_t flags, std::string_view key) {
  std::string text(key);
  if (flags & kShift) text = "Shift + " + text;
  if (flags & kAlt) text = "Alt + " + text;
  if (flags & kCtrl) text = "Ctrl + " + text;
  return text;
}

std::optional<uint32_t> VirtualKeyOf(std::string_view keyName) {
  std::optional<KeyNameMatch> match = FindKeyName(TrimBlanks(keyName));
  if (!match) return std::nullopt;
  if (match->kind == KeyValueKind::VirtualKey) return match->value;
  const char c = static_cast<char>(match->value);
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return match->value;
  if (c == 0x1B || c == ' ') return match->value;
  return PunctuationKey(c);
}

std::string CanonicalKeyName(std::string_view keyName) {
  std::optional<KeyNameMatch> match = FindKeyName(TrimBlanks(keyName));
  if (!match) return std::string(keyName);
  return std::string(KeyNames[static_cast<size_t>(match->row)].name);
}

uint32_t SystemModifiers(uint8_t flags) {
  uint32_t modifiers = 0;
  if (flags & kShift) modifiers |= platform::mod::kShift;
  if (flags & kAlt) modifiers |= platform::mod::kAlt;
  if (flags & kCtrl) modifiers |= platform::mod::kControl;
  return modifiers;
}

std::optional<KeyShownIn> KeyShownInFor(int builtIn) {
  static constexpr std::array<std::string_view, 5> kClickers = {"btS1", "btS2", "btS3", "btS4",
                                                                "btS5"};
  switch (builtIn) {
    case kSScript:
      return KeyShownIn{"btStart", KeyDisplay::Hint};
    case kRec:
      return KeyShownIn{"miRec", KeyDisplay::CaptionUpToBlank};
    case kRecStop:
      return KeyShownIn{"miStopRec", KeyDisplay::CaptionUpToBlank};
    case kPlay:
      return KeyShownIn{"miPlay", KeyDisplay::CaptionUpToBlank};
    case kSNames:
      return KeyShownIn{"cbName", KeyDisplay::CaptionUpToBlank};
    case kMove1:
      return KeyShownIn{"sbAMove_1", KeyDisplay::Hint};
    case kMove2:
      return KeyShownIn{"sbAMove_2", KeyDisplay::Hint};
    case kMove3:
      return KeyShownIn{"sbAMove_3", KeyDisplay::Hint};
    case kMes:
      return KeyShownIn{"sbMacros", KeyDisplay::HintUpToPoint};
    case kPScript:
      return KeyShownIn{"sbPause", KeyDisplay::Hint};
    case kCharParams:
      return KeyShownIn{"sbCharParams", KeyDisplay::HintUpToPoint};
    default:
      break;
  }
  if (builtIn >= kClicker1 && builtIn < kClicker1 + 5) {
    return KeyShownIn{kClickers[static_cast<size_t>(builtIn - kClicker1)], KeyDisplay::Hint};
  }
  return std::nullopt;
}

std::string TextWithKey(KeyDisplay how, std::string_view text, std::string_view key) {
  if (how == KeyDisplay::Hint) return std::string(key);
  const char mark = how == KeyDisplay::CaptionUpToBlank ? ' ' : '.';
  const size_t at = text.find(mark);
  // A text without the mark is kept whole before the key.
  const std::string_view head = at == std::string_view::npos ? text : text.substr(0, at + 1);
  const std::string open = how == KeyDisplay::CaptionUpToBlank ? "(" : " (";
  return std::string(head) + open + std::string(key) + ")";
}

}  // namespace kestrix::hotkeys
