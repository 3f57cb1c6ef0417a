#pragma once
// The reserved words of colour and picture search (color, findcolor, findimage), and the
// reading of one point's colour that color and get color share.
#include <string>

#include "engine/runner.h"
#include "platform/desktop.h"
#include "values/reserved_words.h"

namespace kestrix::inspect {

void RegisterInspectWords(ReservedWordTable& words);
// findimage alone (RegisterInspectWords includes it).
void RegisterImageWords(ReservedWordTable& words);

// The colour of a point as color (x y [handle] [abs]) reads it: the screen, or with a
// handle a capture of that window, and a black screen point once more through a capture
// of the work window (it may be a covered window). The colour number, "-1" when the
// screen cannot be read, "-6" when the capture fails.
std::string ReadPointColour(TScanThread& runner, platform::Point point, platform::Hwnd handle,
                            bool abs);

}  // namespace kestrix::inspect
