#pragma once
#include <optional>

#include "engine/runner.h"

namespace kestrix {

void RegisterControlFlowCommands(CommandHandlers& commands);

// What the block command on the current line does to LineIndex, read from the block
// index of the lines it runs in: for if, if_not, while and while_not the value LineIndex
// takes when the condition sends the script past the block, for else and end_while the
// value it always takes. Nothing for other commands, and for a block that is not closed
// (the command then reports it when it runs).
std::optional<int> BlockJump(TScanThread& runner, int commandIndex);

}  // namespace kestrix
