#pragma once
#include "engine/runner.h"

namespace kestrix {

// end_script, wait and the plain msg.
void RegisterBasicCommands(CommandHandlers& commands);

// A handler table with the commands this program has built so far.
CommandHandlers DefaultCommandHandlers();

}  // namespace kestrix
