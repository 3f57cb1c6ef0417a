#pragma once
// dir (%array start [mask]): lists the folder start into the script's array (the rows
// and columns of values/directory_listing.h) and sets errorlevel to the number of rows.
// Without a start the array becomes one row of four columns with the current folder in
// [1 4].
#include "engine/runner.h"

namespace kestrix {

void RegisterDirCommand(CommandHandlers& commands);

}  // namespace kestrix
