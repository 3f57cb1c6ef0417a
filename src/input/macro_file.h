#pragma once
// Macro files (".mac", docs/macro-format.md): one recorded event a line, the message by
// its Windows name without "WM_" where it has one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kestrix {

// The name a macro file writes for a message ("KEYDOWN"), or nothing for a number
// without one.
std::optional<std::string_view> MessageName(uint32_t message);
// The message of a name, in upper case, aliases included ("KEYFIRST" is KEYDOWN).
std::optional<uint32_t> MessageOfName(std::string_view upperName);

// The text of a list, lines ending in CR LF.
std::string FormatMacro(const std::vector<platform::JournalEvent>& events);
// Reads a text back. Each line is split at single blanks; an unknown message reads as a
// number, else 0; a field that is no number, or is missing, reads as 0. Empty lines are
// skipped.
std::vector<platform::JournalEvent> ParseMacro(std::string_view text);

// path is code page 1251. Nothing or false when the file cannot be read or written.
std::optional<std::vector<platform::JournalEvent>> LoadMacroFile(const std::string& path);
bool SaveMacroFile(const std::string& path, const std::vector<platform::JournalEvent>& events);

}  // namespace kestrix
