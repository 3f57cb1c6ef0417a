/*
 * Keeps registry values in one JSON object on disk, loaded afresh by each Read and Write, so
 * nothing is cached between calls. Both hold the mutex for the whole call and find a value by two
 * lookups: the flat member name that KeyPath builds, then the value's name. Write changes the
 * loaded object and puts all of it back through a temporary file.
 */
#include "platform/x11/registry_store.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/cp1251.h"

namespace kestrix::x11 {

namespace {

using nlohmann::json;

// Backslashes at either end of the key are dropped, so "\A\B\" and "A\B" name the same member.
// Lower1251 comes before the conversion because it works on code page 1251 bytes, not UTF-8.
std::string KeyPath(platform::RegistryRoot root, const std::string& key) {
  std::string path = root == platform::RegistryRoot::CurrentUser ? "HKCU" : "HKLM";
  std::string k = key;
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return Cp1251ToUtf8(Lower1251(path + "\\" + k));
}

// Nothing means a file that opens but does not hold a JSON object, an empty file included; the
// false argument makes the parser report that without throwing.
std::optional<json> Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return json::object();  // no file yet: an empty registry
  json data = json::parse(in, nullptr, false);
  if (data.is_discarded() || !data.is_object()) return std::nullopt;
  return data;
}

}  // namespace

std::filesystem::path RegistryStore::DefaultPath() {
  const char* config = getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (config && *config) {
    folder = config;
  } else {
    const char* home = getenv("HOME");
    folder = std::filesystem::path(home ? home : ".") / ".config";
  }
  return folder / "kestrix" / "registry.json";
}

std::optional<std::string> RegistryStore::Read(platform::RegistryRoot root, const std::string& key,
                                               const std::string& name) {
  std::lock_guard lock(mutex_);
  std::optional<json> data = Load(file_);
  if (!data) return std::nullopt;
  auto values = data->find(KeyPath(root, key));
  if (values == data->end() || !values->is_object()) return std::nullopt;
  auto value = values->find(Cp1251ToUtf8(Lower1251(name)));
  if (value == values->end() || !value->is_string()) return std::nullopt;
  return Utf8ToCp1251(value->get<std::string>());
}

bool RegistryStore::Write(platform::RegistryRoot root, const std::string& key,
                          const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  std::optional<json> data = Load(file_);
  if (!data) return false;  // an unreadable file is kept, not overwritten
  (*data)[KeyPath(root, key)][Cp1251ToUtf8(Lower1251(name))] = Cp1251ToUtf8(value);
  // The outcome is not looked at here: without the folder the stream below fails to open and the
  // flush returns false.
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  // The temporary file lies beside the target so that the rename stays within one file system; the
  // process id keeps two processes off the same name.
  std::filesystem::path temporary = file_;
  temporary += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << data->dump(1);
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, file_, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace kestrix::x11
