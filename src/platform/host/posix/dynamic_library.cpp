// Shared objects through the dynamic loader.
#include "platform/host/dynamic_library.h"

#include <dlfcn.h>

namespace kestrix::host {

std::string_view DynamicLibrary::FileExtension() {
  return ".so";
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::filesystem::path& file) {
  // A path with a folder never searches the library path: only this file is loaded.
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() {
  dlclose(handle_);
}

DynamicLibrary::Proc DynamicLibrary::Find(const std::string& name) const {
  return reinterpret_cast<Proc>(dlsym(handle_, name.c_str()));
}

}  // namespace kestrix::host
