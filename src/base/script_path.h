#pragma once
// File names as scripts write them: code page 1251 text that may separate folders with
// backslashes, as on the system the scripts were written for.
#include <filesystem>
#include <string>

namespace kestrix {

// The file system's path for a script's file name: converted to UTF-8, and outside
// Windows with backslashes turned into slashes.
std::filesystem::path FileSystemPath(const std::string& path1251);

}  // namespace kestrix
