#pragma once
// Tables moved in bulk between a script's arrays and text files: save_array writes an
// array (or a window of it) as tab-separated lines, load_array reads such a file (or a
// window of it) into an array, init_arr fills many cells from one line of values. The
// file format is described in docs/array-file-format.md.
#include "engine/runner.h"

namespace kestrix {

void RegisterArrayFileCommands(CommandHandlers& commands);

}  // namespace kestrix
