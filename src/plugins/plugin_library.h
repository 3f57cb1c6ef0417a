#pragma once
// A plug-in library opened from a file: shared objects on Linux, DLLs on Windows.
#include <filesystem>
#include <memory>
#include <string>

namespace kestrix::plugins {

// The extension, upper-cased, of the files that are plug-ins on this system.
#ifdef _WIN32
inline constexpr const char* kPluginExtension = ".DLL";
#else
inline constexpr const char* kPluginExtension = ".SO";
#endif

// Any exported function; cast to its real type before it is called.
using ExportedProc = void (*)();

class PluginLibrary {
 public:
  // Nothing when the file cannot be loaded as a library of this system.
  static std::unique_ptr<PluginLibrary> Open(const std::filesystem::path& file);
  // Releases the library; its functions must no longer run.
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The export of that name, null when there is none.
  ExportedProc Find(const std::string& name) const;

 private:
  explicit PluginLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace kestrix::plugins
