// Hot-key values of the settings file: "Enabled,Key,S,A,C,T,Sound".
#include <string>

#include "app/settings.h"
#include "base/cp1251.h"

namespace kestrix {

const std::array<const char*, 34> kBuiltInHotKeyKeys = {
    "Scr",
    "SScript",
    "Rec",
    "RecStop",
    "Play",
    "SNames",
    "Move_1",
    "1",
    "2",
    "3",
    "4",
    "5",
    "Mes",
    "KestrixUO",
    "Move_2",
    "Move_3",
    "SetMove_1",
    "SetMove_2",
    "SetMove_3",
    "PScript",
    "CharParams",
    "LockAllScriptToUO",
    "ClipboardConsoleText",
    "Transp",
    "PathF",
    "CrimAct",
    "ARun",
    "StopAllScript",
    "SetWorkWindow",
    "PauseAllScript",
    "StartAllScript",
    "ShowScriptProcessing",
    "EnableAllHotKeys",
    "f",
};

namespace {

bool FlagAt(std::string_view text, size_t position) {
  return position < text.size() && text[position] == '1';
}

}  // namespace

// The modifier flags sit at fixed places of the text after the second comma: the
// characters 0, 2 and 4 (S, A, C) and 6 (T); the sound file is what follows its first
// eight characters. Missing places read as "0"; a value of other shape never fails.
HotKeyValue ParseHotKeyValue(std::string_view text) {
  HotKeyValue value;
  const size_t first = text.find(',');
  value.enabled = EqualsNoCase1251(text.substr(0, first), "True");
  if (first == std::string_view::npos) return value;
  const size_t second = text.find(',', first + 1);
  value.key = std::string(text.substr(first + 1, second - first - 1));
  if (second == std::string_view::npos) return value;
  const std::string_view rest = text.substr(second + 1);
  value.shift = FlagAt(rest, 0);
  value.alt = FlagAt(rest, 2);
  value.ctrl = FlagAt(rest, 4);
  value.hold = FlagAt(rest, 6);
  if (rest.size() > 8) value.sound = std::string(rest.substr(8));
  return value;
}

std::string FormatHotKeyValue(const HotKeyValue& value) {
  auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
  return std::string(value.enabled ? "True" : "False") + "," + value.key + "," + flag(value.shift) +
         "," + flag(value.alt) + "," + flag(value.ctrl) + "," + flag(value.hold) + "," +
         value.sound;
}

std::array<HotKeyValue, 34> HotKeySettings::DefaultBuiltInHotKeys() {
  std::array<HotKeyValue, 34> keys{};
  // Stop-all is the one hot key that is on from the first start: Ctrl+Alt+End.
  keys[27] = HotKeyValue{true, "End", false, true, true, false, ""};
  return keys;
}

}  // namespace kestrix
