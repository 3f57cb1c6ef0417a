#pragma once
// The script commands pluginload, pluginreload and pluginunload, and what the programs
// share to serve them: each command asks the host, which loads or unloads on the
// interface thread while the runner waits (kestrix-run serves the step itself).
#include <filesystem>
#include <string>

#include "engine/options.h"
#include "engine/runner.h"
#include "plugins/plugin_manager.h"

namespace kestrix {
class RunnerTable;
}

namespace kestrix::plugins {

void RegisterPluginCommands(CommandHandlers& commands);

// The folder "Plugins" below the program folder (code page 1251, with or without its
// closing separator; empty: the current folder).
std::filesystem::path PluginFolder(const std::string& programFolder);

// The setup of a program: its plug-in folder and window, and the report written as log
// lines of script 0 while the option of the load report is on. Table and options must
// outlive the setup.
LoadSetup ProgramLoadSetup(RunnerTable& table, const RunnerOptions& options, uint32_t appWindow);

}  // namespace kestrix::plugins
