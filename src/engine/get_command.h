#pragma once
// get copies into variables what only the runner can reach (the cursor, a pixel's
// colour, words and numbers of a text, the clipboard, window rectangles, the scripts and
// their states, EasyUO registry values); eval runs a line the script computes; test logs
// the work window's rectangles.
#include "engine/runner.h"

namespace kestrix {

void RegisterGetCommands(CommandHandlers& commands);

// How deep eval lines may run one another before the line fails.
inline constexpr int kMaxEvalDepth = 16;

}  // namespace kestrix
