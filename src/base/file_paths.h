#pragma once
// File names at the file-system edge. Scripts hold names in code page 1251; the file
// system wants UTF-8. Scripts written for the script's own desktop separate folders with
// backslashes, so elsewhere a backslash is a folder separator too: "logs\a.txt" names
// the file a.txt in the folder logs. (A file whose name contains a backslash cannot be
// named from a script there.)
#include <filesystem>
#include <string>

namespace kestrix {

std::filesystem::path FileSystemPath(const std::string& path1251);

// A path of the file system as a script text (code page 1251).
std::string ScriptPathText(const std::filesystem::path& path);

// The separator the file system writes between folders: "\" on the script's own desktop,
// "/" elsewhere.
char NativeSeparator();

}  // namespace kestrix
