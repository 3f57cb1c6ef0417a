/*
 * Declares the registration of the block, jump and wait handlers.
 */
#pragma once
#include "engine/runner.h"

namespace kestrix {

void RegisterControlFlowCommands(CommandHandlers& commands);

}  // namespace kestrix
