/*
 * Builds one command table by starting from the engine's defaults and passing that same table to
 * each further layer in turn, so each registration works on what the earlier ones left there.
 */
#include "app/command_set.h"

#include "engine/engine_commands.h"
#include "inspect/memory/memory_commands.h"
#include "input/key_commands.h"
#include "input/recorder_commands.h"
#include "window/screenshot_command.h"
#include "values/dir_command.h"
#include "plugins/plugin_commands.h"

namespace kestrix {

CommandHandlers AllCommandHandlers() {
  CommandHandlers commands = DefaultCommandHandlers();
  RegisterKeyCommands(commands);
  RegisterRecorderCommands(commands);
  RegisterMemoryCommands(commands);
  window::RegisterScreenshotCommands(commands);
  RegisterDirCommand(commands);
  plugins::RegisterPluginCommands(commands);
  return commands;
}

}  // namespace kestrix
