#pragma once
// The program's command line: /c (game-client path), /i (settings file), /m (start
// minimized), /r (run a script at start), /s (load a script file). The letter is
// case-insensitive and its value follows it without a blank.
#include <bitset>
#include <optional>
#include <string>
#include <vector>

namespace kestrix::ui {

struct StartupOptions {
  std::optional<std::string> clientPath;  // eSUO
  std::string settingsPath;               // SettingsPath; empty: the default file
  bool minimizedStart = false;            // MinimizedStart
  std::bitset<100> runAtStart;            // RunAtStart
  std::vector<std::string> filesToLoad;   // FilesToLoad
  // One text per bad parameter, ready for an error box.
  std::vector<std::string> errors;
};

// Parameters as the program received them (without the program's own name); every
// value is taken as it stands.
StartupOptions ParseCommandLine(const std::vector<std::string>& parameters);

}  // namespace kestrix::ui
