#pragma once
// Every command of the language, from every layer that provides some: what the program
// and kestrix-run hand to their runners.
#include "engine/runner.h"

namespace kestrix {

CommandHandlers AllCommandHandlers();

}  // namespace kestrix
