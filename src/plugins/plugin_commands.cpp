/*
 * Connects the plug-in script commands to the host and builds the LoadSetup that PluginManager
 * loads from.
 */
#include "plugins/plugin_commands.h"

#include "base/file_paths.h"
#include "engine/command_table.h"
#include "engine/host.h"
#include "engine/runner_table.h"

namespace kestrix::plugins {

namespace {

// The command is a template argument, so the function put in the table needs only the runner.
template <PluginCommand command>
void AskHost(TScanThread& runner) {
  runner.env().host.RunPluginCommand(runner, command);
}

}  // namespace

void RegisterPluginCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("pluginload"))] = AskHost<PluginCommand::Load>;
  commands[static_cast<size_t>(CommandIndex("pluginreload"))] = AskHost<PluginCommand::Reload>;
  commands[static_cast<size_t>(CommandIndex("pluginunload"))] = AskHost<PluginCommand::Unload>;
}

std::filesystem::path PluginFolder(const std::string& programFolder) {
  if (programFolder.empty()) return "Plugins";
  return FileSystemPath(programFolder) / "Plugins";
}

LoadSetup ProgramLoadSetup(RunnerTable& table, const RunnerOptions& options, uint32_t appWindow) {
  LoadSetup setup;
  setup.folder = PluginFolder(options.ProgramFolder());
  setup.appWindow = appWindow;
  // The option and script 0 are looked up for each line, so a change of the option counts from the
  // next line on; without a script 0 the line is dropped.
  setup.log = [&table, &options](const std::string& line) {
    if (!options.logPluginLoading) return;
    if (TScanThread* script0 = table.At(0)) script0->WriteLog("", line, true);
  };
  return setup;
}

}  // namespace kestrix::plugins
