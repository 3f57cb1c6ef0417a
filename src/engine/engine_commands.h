#pragma once
#include "engine/runner.h"

namespace kestrix {

// A handler table with every command the engine provides: control flow, set, get,
// messages, procedures, mouse commands and array files. Layers above the engine add
// theirs (keys, the recorder) in the program's command set.
CommandHandlers DefaultCommandHandlers();

}  // namespace kestrix
