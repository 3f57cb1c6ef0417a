#pragma once
// A library of the system's own loader opened from a file at run time: shared objects on
// Linux, DLLs on Windows. The plug-ins are such libraries.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kestrix::host {

class DynamicLibrary {
 public:
  // Any exported function; cast to its real type before it is called.
  using Proc = void (*)();

  // The extension of such files on this system, with its dot, lower-case (".so", ".dll").
  static std::string_view FileExtension();

  // Loads exactly this file (a bare name never searches the library path); nothing when it
  // cannot be loaded as a library of this system. Each library resolves its own exports
  // first, so two libraries may export the same names.
  static std::unique_ptr<DynamicLibrary> Open(const std::filesystem::path& file);
  // Releases the library; none of its functions may run any more.
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The export of that name, null when there is none.
  Proc Find(const std::string& name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace kestrix::host
