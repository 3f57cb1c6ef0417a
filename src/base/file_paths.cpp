#include "base/file_paths.h"

#include <algorithm>

#include "base/cp1251.h"

namespace kestrix {

std::filesystem::path FileSystemPath(const std::string& path1251) {
  std::string utf8 = Cp1251ToUtf8(path1251);
  // Where the backslash already separates folders this changes nothing.
  std::replace(utf8.begin(), utf8.end(), '\\', NativeSeparator());
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string ScriptPathText(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return Utf8ToCp1251(std::string(utf8.begin(), utf8.end()));
}

char NativeSeparator() {
  return static_cast<char>(std::filesystem::path::preferred_separator);
}

}  // namespace kestrix
