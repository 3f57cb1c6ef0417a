#pragma once
// The command line of kestrix-run (documented in docs/kestrix-run.md).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrix {

enum ExitCode {
  kExitDone = 0,
  kExitErrorStop = 1,
  kExitUsage = 2,
  kExitTimeout = 3,
  kExitAllPaused = 4,
};

struct CliOptions {
  std::string desktop = "";  // "", "sim", "x11" or "win32"
  std::string scenario;      // with "sim:FILE"
  std::string tracePath;
  std::string clientXClass;  // --client-class: the game client's X class on x11
  std::string language;  // "" for the built-in texts
  std::string output = "box";
  bool outputGiven = false;  // --output was on the command line
  std::optional<std::string> lineDelay;
  std::optional<std::string> emptyLineDelay;
  std::map<int, std::string> scripts;  // slot -> file, the procedure file in slot 99
  std::string settingsPath;
  // --plugins: the folder whose plug-ins load; none load without it, since loading runs
  // their code and the current folder may be anybody's.
  std::optional<std::string> pluginFolder;
  std::optional<double> timeoutSeconds;
  // --log: the log lines also go to this file (UTF-8 name), as the window's log file.
  std::optional<std::string> logPath;
  std::string scriptPath;
  bool help = false;
};

// Nothing on a usage error; error then says what is wrong.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsageText;

}  // namespace kestrix
