#include "cli/program_arguments.h"

#ifdef _WIN32
#include "base/windows_header.h"
//
#include <filesystem>

#include "base/command_line.h"
#endif

namespace kestrix {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  const std::u8string wide = std::filesystem::path(::GetCommandLineW()).u8string();
  // The runtime splits the command line by the rules SplitCommandLine follows.
  std::vector<std::string> args = SplitCommandLine(std::string(wide.begin(), wide.end()));
  if (!args.empty()) args.erase(args.begin());
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace kestrix
