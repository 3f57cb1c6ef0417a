#pragma once
// What a folder holds after a save: the file names, sorted, so that a test sees every
// file written and every temporary file left behind.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrix::testing {

inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrix::testing
