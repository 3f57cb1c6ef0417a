/*
 * Asks the system which file is running and turns a failed query into an empty string.
 */
#include "base/executable_path.h"

#ifdef _WIN32
#include "base/windows_header.h"
#else
#include <filesystem>
#include <system_error>

#include "base/cp1251.h"
#endif

namespace kestrix {

std::string ProgramExecutablePath() {
#ifdef _WIN32
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A full buffer means the path was cut short, so it counts as a failure.
  return length == 0 || length >= sizeof path ? std::string() : std::string(path, length);
#else
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : Utf8ToCp1251(self.string());
#endif
}

}  // namespace kestrix
