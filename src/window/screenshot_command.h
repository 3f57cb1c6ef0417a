#pragma once
// printscreen <window> <x> <y> <width> <height> <path>: saves a rectangle of the screen
// (window 0), of the work window (window 1) or of any window (its handle), frame
// included, as a JPEG when the path ends with ".jpg" (any case) and as a BMP otherwise.
// The path is the rest of the line and may hold blanks; a relative path lies in the
// program's folder. errorlevel tells how it went (docs/screenshots.md).
#include <cstdint>

#include "engine/runner.h"

namespace kestrix::window {

inline constexpr int64_t kPrintScreenSaved = 0;
inline constexpr int64_t kPrintScreenNotCaptured = 1;  // no such window, nothing on the source
inline constexpr int64_t kPrintScreenNotWritten = 2;   // the file could not be written
inline constexpr int64_t kPrintScreenBadPath = 3;      // no path, or one over 255 characters

void RegisterScreenshotCommands(CommandHandlers& commands);

}  // namespace kestrix::window
