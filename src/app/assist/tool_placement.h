#pragma once
// Where the assistant's tool windows open: the control panels beside the main window,
// one under another, and the small editors moved back inside the desktop.
#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::assist {

// The rectangle moved, not resized, so that it lies inside the desktop where it fits:
// right and bottom edges back first, then left and top, so a window larger than the
// desktop keeps its top-left corner on it.
platform::Rect MovedInside(platform::Rect window, const platform::Rect& desktop);

struct PanelPlacement {
  // The remembered top-left corner, when remembering is on and a place is known.
  std::optional<platform::Point> remembered;
  platform::Rect mainWindow;  // its frame, screen coordinates
  int32_t width = 0, height = 0;
  std::vector<platform::Rect> openPanels;  // the frames of the other panels shown
  platform::Rect desktop;
};

// The top-left corner a control panel opens at: the remembered one; otherwise at the
// main window's top right edge, below the other panels that are open, and on the main
// window's left side when the right side would leave the desktop.
platform::Point PanelPlace(const PanelPlacement& placement);

}  // namespace kestrix::assist
