// DLLs through the Windows loader. The path is passed in its wide form, so a program
// folder with letters outside the ANSI code page works; the library's own dependencies
// are looked for in its folder first.
#include "platform/host/dynamic_library.h"

#include "base/windows_header.h"

namespace kestrix::host {

std::string_view DynamicLibrary::FileExtension() {
  return ".dll";
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::filesystem::path& file) {
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  // A file that is no library fails quietly, without a box of the system.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE module = LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(previous, nullptr);
  if (!module) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() {
  FreeLibrary(static_cast<HMODULE>(handle_));
}

DynamicLibrary::Proc DynamicLibrary::Find(const std::string& name) const {
  return reinterpret_cast<Proc>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

}  // namespace kestrix::host
