// Shared objects through the dynamic loader. Each library resolves its own symbols first
// and shares none with the next one, so two plug-ins may export the same names.
#include <dlfcn.h>

#include "plugins/plugin_library.h"

namespace kestrix::plugins {

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::filesystem::path& file) {
  // A path with a folder never searches the library path: only this file is loaded.
  std::filesystem::path absolute = std::filesystem::absolute(file);
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle));
}

PluginLibrary::~PluginLibrary() {
  dlclose(handle_);
}

ExportedProc PluginLibrary::Find(const std::string& name) const {
  return reinterpret_cast<ExportedProc>(dlsym(handle_, name.c_str()));
}

}  // namespace kestrix::plugins
