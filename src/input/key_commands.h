#pragma once
// The key commands of the script language: say, send, send217, sendex with their _down
// and _up forms, and macro_send.
#include "engine/runner.h"

namespace kestrix {

void RegisterKeyCommands(CommandHandlers& commands);

}  // namespace kestrix
