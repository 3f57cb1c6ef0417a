// DLLs through the Windows loader. The path is passed in its wide form, so a program
// folder with letters outside the ANSI code page works; the library's own dependencies
// are looked for in its folder first.
#include "base/windows_header.h"
#include "plugins/plugin_library.h"

namespace kestrix::plugins {

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::filesystem::path& file) {
  std::filesystem::path absolute = std::filesystem::absolute(file);
  // A file that is no library fails quietly, without a box of the system.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE module = LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(previous, nullptr);
  if (!module) return nullptr;
  return std::unique_ptr<PluginLibrary>(new PluginLibrary(module));
}

PluginLibrary::~PluginLibrary() {
  FreeLibrary(static_cast<HMODULE>(handle_));
}

ExportedProc PluginLibrary::Find(const std::string& name) const {
  return reinterpret_cast<ExportedProc>(
      GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

}  // namespace kestrix::plugins
