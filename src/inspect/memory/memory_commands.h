#pragma once
// Process memory in the script language: the commands readmem and writemem, and the
// functions moduleaddress, relativeaddress2absolute and absoluteaddress2relative. Both
// work on the memory of the work window's process.
#include "engine/runner.h"
#include "values/reserved_words.h"

namespace kestrix {

void RegisterMemoryCommands(CommandHandlers& commands);
void RegisterMemoryFunctions(ReservedWordTable& words);

}  // namespace kestrix
