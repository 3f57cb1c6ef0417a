#pragma once
// The hot-key table: 34 built-in hot keys for program commands, then a start and a pause
// hot key for each of the scripts 0 to 98. A record holds what the user chose; whether
// it is registered is the manager's business, whether it is claimed the controller's.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix::hotkeys {

inline constexpr int kRecordCount = 232;
inline constexpr int kBuiltInCount = 34;
inline constexpr int kScriptCount = 99;  // scripts 0 to 98 (99 is the procedure file)

// Modifier flags of a record, as the settings and the formatted key know them.
inline constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

// The built-in hot keys by index.
enum BuiltIn : int {
  kScr = 0,
  kSScript = 1,
  kRec = 2,
  kRecStop = 3,
  kPlay = 4,
  kSNames = 5,
  kMove1 = 6,
  kClicker1 = 7,  // to kClicker1 + 4
  kMes = 12,
  kKestrixUO = 13,
  kMove2 = 14,
  kMove3 = 15,
  kSetMove1 = 16,  // to kSetMove1 + 2
  kPScript = 19,
  kCharParams = 20,
  kLockAllScriptToUO = 21,
  kClipboardConsoleText = 22,
  kTransp = 23,
  kPathF = 24,
  kCrimAct = 25,
  kARun = 26,
  kStopAllScript = 27,
  kSetWorkWindow = 28,
  kPauseAllScript = 29,
  kStartAllScript = 30,
  kShowScriptProcessing = 31,
  kEnableAllHotKeys = 32,
  kF = 33,  // no action; its controls are hidden
};

struct BuiltInHotKey {
  std::string_view name;     // "hk" + the settings key
  uint8_t flags;             // default modifiers
  std::string_view key;      // default key, empty for none
  std::string_view caption;  // of its check box
};
extern const std::array<BuiltInHotKey, kBuiltInCount> kBuiltInHotKeys;

struct HotKeyRecord {
  std::string name;  // empty for a script record whose tab was never created
  uint8_t flags = 0;
  std::string key;
  bool enabled = false;  // the hot key is wanted
  std::string soundFile;
};

// The table as it is at start-up: the built-in defaults, the script placeholders.
std::array<HotKeyRecord, kRecordCount> DefaultTable();

inline constexpr int StartRecord(int script) {
  return kBuiltInCount + 2 * script;
}
inline constexpr int PauseRecord(int script) {
  return kBuiltInCount + 2 * script + 1;
}
inline constexpr bool IsScriptRecord(int record) {
  return record >= kBuiltInCount && record < kRecordCount;
}
inline constexpr int ScriptOf(int record) {
  return (record - kBuiltInCount) / 2;
}
inline constexpr bool IsPauseRecord(int record) {
  return IsScriptRecord(record) && (record - kBuiltInCount) % 2 == 1;
}
// "hkScriptHKList_5", "hkScriptHKList_Pause_5".
std::string ScriptRecordName(int script, bool pause);
// The script number of a script record's name: after the first "_" (start) or the
// second (pause); nothing when the name has none.
std::optional<int> ScriptOfName(std::string_view name);

// "Ctrl + Alt + End": the key after "Shift + ", then "Alt + ", then "Ctrl + " in front.
std::string FormatKey(uint8_t flags, std::string_view key);

// The virtual key a key name stands for: the 101 key names of key strings (compared
// without regard to ASCII case, blanks around it ignored); nothing for another name.
std::optional<uint32_t> VirtualKeyOf(std::string_view keyName);
// The key name as the table spells it ("END" gives "End"); the name itself when unknown.
std::string CanonicalKeyName(std::string_view keyName);
// The system's modifier flags (platform::mod) of a record's flags.
uint32_t SystemModifiers(uint8_t flags);

// Where a built-in hot key's key is shown beside its own button: the hint or caption of
// a control of the window, by the control's object name.
enum class KeyDisplay { Hint, CaptionUpToBlank, HintUpToPoint };
struct KeyShownIn {
  std::string_view control;
  KeyDisplay how;
};
std::optional<KeyShownIn> KeyShownInFor(int builtIn);
// The text of a control with the key shown as the display asks: the key itself for a
// hint; the text up to and including its first blank, then "(key)"; the text up to and
// including its first ".", then " (key)".
std::string TextWithKey(KeyDisplay how, std::string_view text, std::string_view key);

}  // namespace kestrix::hotkeys
