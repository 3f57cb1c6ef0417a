#pragma once
// The registry of the X11 desktop: the values scripts and the program keep, in a JSON file
// of our own ({"HKCU\\key": {"name": "value"}}). Keys and names ignore case as the
// system's do; texts are code page 1251 outside, UTF-8 in the file. A write replaces the
// file whole (a new file renamed over the old), so a reader never sees half of one.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace kestrix::x11 {

class RegistryStore {
 public:
  explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}
  // $XDG_CONFIG_HOME/kestrix/registry.json, else ~/.config/kestrix/registry.json.
  static std::filesystem::path DefaultPath();

  std::optional<std::string> Read(platform::RegistryRoot root, const std::string& key,
                                  const std::string& name);
  bool Write(platform::RegistryRoot root, const std::string& key, const std::string& name,
             const std::string& value);

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace kestrix::x11
