#pragma once
// File names reach the sim back-end as UTF-8; std::filesystem needs to be told so, or a
// Windows build would read them in the ANSI code page.
#include <filesystem>
#include <string>

namespace kestrix::sim {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace kestrix::sim
