#pragma once
// Commands on files and folders: filerename, filecopy, filedelete, filesetattr,
// filesetdate, dircreate and dirremove. Each takes its arguments from the first
// parenthesised group of its line and sets errorlevel to the result in the numbers of the
// script's own desktop (base/win32_errors.h), whatever the platform.
//
// On this system's file system:
// - read-only (r) is the owner's write permission: +r takes every write permission away,
//   -r gives the owner write permission back; archive, system and hidden have no place
//   to be kept, so +a, +s, +h and their "-" forms change nothing;
// - a file without the owner's write permission cannot be deleted (error 5), as a
//   read-only file cannot be on the script's own desktop;
// - rename never replaces an existing file or folder (error 183); copy never overwrites
//   (error 80) and keeps the modification time;
// - a backslash separates folders like "/" (base/file_paths.h).
#include <optional>
#include <string>

#include "engine/runner.h"

namespace kestrix {

void RegisterFileCommands(CommandHandlers& commands);

// The content of the line's first parenthesised group (nested pairs counted), trimmed of
// blanks and tabs; nothing when the group is not closed or is empty.
std::optional<std::string> FileArgumentGroup(const std::string& line);

// With event logging on and file-operation logging chosen, a log line under the command
// word.
void LogFileOperation(TScanThread& runner, const std::string& commandWord, const std::string& text);

}  // namespace kestrix
