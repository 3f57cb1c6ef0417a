#include "app/command_set.h"

#include "engine/basic_commands.h"

namespace kestrix {

CommandHandlers AllCommandHandlers() {
  CommandHandlers commands = DefaultCommandHandlers();
  return commands;
}

}  // namespace kestrix
