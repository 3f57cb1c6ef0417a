#pragma once
// macro_send's conversion: a key list becomes the recorder events that type it, to be
// played through the journal-playback hook.
#include <string_view>
#include <vector>

#include "input/recorder.h"
#include "platform/desktop.h"

namespace kestrix {

inline constexpr int kKeysToMacroDone = 0;
inline constexpr int kKeysToMacroBadName = 2;
// A name in braces longer than this ends the conversion.
inline constexpr size_t kMaxMacroKeyName = 12;

struct MacroKeys {
  std::vector<platform::JournalEvent> events;
  int result = kKeysToMacroDone;  // kKeysToMacroBadName: the events before the bad name
};

// "@", "^" and "~" put Alt, Ctrl and Shift around the next key; "{name}" is a key name
// (its value taken as the virtual key); any other character is the key that types it in
// the active layout (a character the layout lacks is skipped). Events are 50 ms apart.
MacroKeys KeysToMacroEvents(platform::Desktop& desktop, std::string_view list);

// Stops anything the recorder runs and replaces its list with the events of list; gives
// the conversion's result.
int KeysToMacro(TRecorder& recorder, platform::Desktop& desktop, std::string_view list);

}  // namespace kestrix
