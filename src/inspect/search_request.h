#pragma once
// What findcolor and findimage share: where the searched rectangle is read (the screen
// point by point, a capture of the screen, or a capture of one window), how found points
// are reported in the coordinates the script asked in, and the result array.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner.h"
#include "platform/desktop.h"
#include "values/functions_common.h"

namespace kestrix::inspect {

// Search types below 2 read the screen point by point; 2 captures the screen; 3 and
// above are the handle of the window that is captured.
inline constexpr int64_t kReadPoints = 1;
inline constexpr int64_t kCaptureScreen = 2;

struct SearchArea {
  int64_t type = kCaptureScreen;
  platform::Hwnd window = 0;  // the captured window for a window type, else 0
  // The rectangle where it is read (right and bottom exclusive): screen coordinates for
  // the screen types, the window's own coordinates (frame included) for a window.
  platform::Rect source;
  // Added to a point of source's coordinates to report it: back to the work window's
  // client area, to the captured window's client area, or to the screen with abs; the
  // script's FindOffsetX and FindOffsetY included.
  platform::Point report;
};

enum class AreaFailure { None, Arguments, Capture };

// written: left, top, right + 1, bottom + 1 as the script gave them. Relative to the work
// window's client area for the screen types unless abs, in the window's coordinates for
// a window type.
AreaFailure ResolveSearchArea(TScanThread& runner, int64_t type, bool abs,
                              const platform::Rect& written, SearchArea& area);

// The array emptied to 0 rows, or filled with exactly these rows; created when missing.
void StoreResultRows(const functions::ArrayName& array,
                     const std::vector<std::vector<int64_t>>& rows, size_t columns);

// Word n of text split as a line is (word 0 is whatever stands first).
std::string WordOf(const std::string& text, int n);

}  // namespace kestrix::inspect
