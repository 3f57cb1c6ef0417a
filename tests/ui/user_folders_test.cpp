// Where the settings and the scripts go: beside the executable, in one folder of the
// user's choice, or in the user's configuration and data folders.
#include "app/user_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// Checks the choice of folders with a table of made-up environments, and then the real probe for a
// writable folder. ChooseUserFolders gets its variables and its probe in a FolderEnvironment, so
// the cases can name folders that do not exist here and need no change to the process's own
// variables. The portable case is the exception: its kestrix.ini has to be on disk.
TEST(UserFoldersTest, ChosenByTheVariablesThePortableFileAndTheExecutablesFolder) {
  const fs::path portable =
      fs::temp_directory_path() / ("kestrix-portable-" + std::to_string(::getpid()));
  fs::create_directories(portable);
  std::ofstream(portable / "kestrix.ini") << "[Kestrix]\r\n";
  // A writable folder outside the system's places. Being writable is not enough by itself:
  // /usr/bin and /opt/kestrix below are reported writable too, yet their files go to the user's
  // folders.
  const fs::path build = "/home/u/src/kestrix/build/dev/src/app/ui";
  // Absolute on this system too: a folder name that begins with "/" has no drive there.
  const std::string drive = fs::current_path().root_name().string();
  const std::string xdgConfig = drive + "/x/config", xdgData = drive + "/x/data";
  // The environment lists KESTRIX_HOME, the XDG configuration and data folders, HOME and the
  // probe, in that order; an empty string stands for a variable that is not set.
  struct Case {
    const char* what;
    fs::path executable;
    FolderEnvironment environment;
    UserFolders expected;
  } cases[] = {
      {"a writable folder of one's own keeps the files beside the program",
       build,
       {"", "", "", "/home/u", [](const fs::path&) { return true; }},
       {build, build / "kestrix.ini"}},
      {"KESTRIX_HOME holds both",
       build,
       {"/home/u/run", "/x/config", "/x/data", "/home/u", [](const fs::path&) { return true; }},
       {"/home/u/run", "/home/u/run/kestrix.ini"}},
      {"an installed program uses the XDG folders",
       "/usr/bin",
       {"", xdgConfig, xdgData, "/home/u", [](const fs::path&) { return true; }},
       {xdgData + "/kestrix", xdgConfig + "/kestrix/kestrix.ini"}},
      {"without XDG variables the folders below HOME",
       "/opt/kestrix",
       {"", "", "", "/home/u", [](const fs::path&) { return true; }},
       {"/home/u/.local/share/kestrix", "/home/u/.config/kestrix/kestrix.ini"}},
      {"a relative XDG variable is not used",
       "/opt/kestrix",
       {"", "rel/config", "", "/home/u", [](const fs::path&) { return true; }},
       {"/home/u/.local/share/kestrix", "/home/u/.config/kestrix/kestrix.ini"}},
      {"a folder that cannot be written",
       "/srv/tools/kestrix",
       {"", "", "", "/home/u", [](const fs::path&) { return false; }},
       {"/home/u/.local/share/kestrix", "/home/u/.config/kestrix/kestrix.ini"}},
      {"nowhere else to go",
       "/usr/bin",
       {"", "", "", "", [](const fs::path&) { return false; }},
       {"/usr/bin", "/usr/bin/kestrix.ini"}},
      {"a kestrix.ini beside the program keeps it portable",
       portable,
       {"", "/x/config", "/x/data", "/home/u", [](const fs::path&) { return false; }},
       {portable, portable / "kestrix.ini"}},
  };
  for (const Case& c : cases) {
    // In the portable case the probe says no and XDG folders are given, yet the program's folder
    // is chosen: the file found there outweighs both.
    const UserFolders chosen = ChooseUserFolders(c.executable, c.environment);
    EXPECT_EQ(chosen.programFolder, c.expected.programFolder) << c.what;
    EXPECT_EQ(chosen.settingsFile, c.expected.settingsFile) << c.what;
  }
  fs::remove_all(portable);
}

TEST(UserFoldersTest, TheProcessesProbeTellsAWritableFolderAndLeavesNothing) {
  const fs::path folder =
      fs::temp_directory_path() / ("kestrix-probe-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const FolderEnvironment environment = ProcessFolderEnvironment();
  // Uses the real file system, unlike the table above.
  EXPECT_TRUE(environment.writable(folder));
  // The probe must clean up after itself, or starting the program would litter the folders it
  // tries.
  EXPECT_TRUE(fs::is_empty(folder));
  // A folder that does not exist counts as not writable.
  EXPECT_FALSE(environment.writable(folder / "absent"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrix
