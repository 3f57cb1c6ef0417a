#pragma once
// Where the program keeps the user's files: the settings file, and the folder that
// relative script names, "Scripts" and the back-ups live in (the program's folder as the
// scripts see it). By default both are the executable's folder; an installed program, or
// one whose folder cannot be written, keeps them in the user's own folders instead, so
// that nothing the user wrote lives where it cannot be written or is deleted with a build.
#include <filesystem>
#include <functional>
#include <string>

namespace kestrix {

struct UserFolders {
  std::filesystem::path programFolder;
  std::filesystem::path settingsFile;
};

// What the choice looks at; an unset variable is empty.
struct FolderEnvironment {
  std::string kestrixHome;    // KESTRIX_HOME: both, in this one folder
  std::string xdgConfigHome;  // XDG_CONFIG_HOME, else HOME/.config
  std::string xdgDataHome;    // XDG_DATA_HOME, else HOME/.local/share
  std::string home;           // HOME
  std::function<bool(const std::filesystem::path&)> writable;
};

// In this order: KESTRIX_HOME; a "kestrix.ini" beside the executable (a portable
// program); the user's folders ("kestrix" in the configuration and the data folder) when
// the executable's folder is under /usr or /opt or cannot be written; else the
// executable's folder.
UserFolders ChooseUserFolders(const std::filesystem::path& executableFolder,
                              const FolderEnvironment& environment);

// This process's variables, and a folder is writable when a file can be made in it.
FolderEnvironment ProcessFolderEnvironment();

// Creates the folders, so that the settings can be written at the first exit.
void CreateUserFolders(const UserFolders& folders);

}  // namespace kestrix
