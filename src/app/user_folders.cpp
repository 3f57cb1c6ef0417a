#include "app/user_folders.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kestrix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsName = "kestrix.ini";
constexpr const char* kOwnFolder = "kestrix";

bool Installed(const fs::path& folder) {
  const std::string text = folder.generic_string();
  for (const char* root : {"/usr/", "/opt/"}) {
    if (text.rfind(root, 0) == 0) return true;
  }
  return false;
}

// A base folder of the user's: the variable when it holds an absolute path, else the
// fallback below HOME; empty when there is neither.
fs::path UserBase(const std::string& variable, const std::string& home, const char* fallback) {
  if (!variable.empty() && fs::path(variable).is_absolute()) return fs::path(variable);
  if (home.empty()) return {};
  return fs::path(home) / fallback;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

UserFolders ChooseUserFolders(const fs::path& executableFolder,
                              const FolderEnvironment& environment) {
  if (!environment.kestrixHome.empty()) {
    const fs::path home(environment.kestrixHome);
    return {home, home / kSettingsName};
  }
  const UserFolders beside{executableFolder, executableFolder / kSettingsName};
  std::error_code ignored;
  if (fs::exists(beside.settingsFile, ignored)) return beside;
  const bool writable = environment.writable && environment.writable(executableFolder);
  if (!Installed(executableFolder) && writable) return beside;
  const fs::path config = UserBase(environment.xdgConfigHome, environment.home, ".config");
  const fs::path data = UserBase(environment.xdgDataHome, environment.home, ".local/share");
  if (config.empty() || data.empty()) return beside;
  return {data / kOwnFolder, config / kOwnFolder / kSettingsName};
}

FolderEnvironment ProcessFolderEnvironment() {
  FolderEnvironment environment;
  environment.kestrixHome = Variable("KESTRIX_HOME");
  environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
  environment.xdgDataHome = Variable("XDG_DATA_HOME");
  environment.home = Variable("HOME");
  // Rights alone do not say it (a read-only disk, an administrator's rights): a file is
  // made and removed.
  environment.writable = [](const fs::path& folder) {
    const fs::path probe = folder / ".kestrix-write-probe";
    const bool made = static_cast<bool>(std::ofstream(probe));
    std::error_code ignored;
    if (made) fs::remove(probe, ignored);
    return made;
  };
  return environment;
}

void CreateUserFolders(const UserFolders& folders) {
  std::error_code ignored;
  fs::create_directories(folders.programFolder, ignored);
  fs::create_directories(folders.settingsFile.parent_path(), ignored);
}

}  // namespace kestrix
