/*
 * Computes where tool windows open, purely from the rectangles passed in; no window is touched.
 */
#include "app/assist/tool_placement.h"

#include <algorithm>

namespace kestrix::assist {

platform::Rect MovedInside(platform::Rect window, const platform::Rect& desktop) {
  const int32_t width = window.Width(), height = window.Height();
  // On a desktop from 0 to 1024, a window 300 wide at 900 moves to 724. One 1200 wide first gets
  // -176, and the outer max brings it back to 0.
  const int32_t left = std::max(std::min(window.left, desktop.right - width), desktop.left);
  const int32_t top = std::max(std::min(window.top, desktop.bottom - height), desktop.top);
  return {left, top, left + width, top + height};
}

platform::Point PanelPlace(const PanelPlacement& placement) {
  if (placement.remembered) return *placement.remembered;
  const platform::Rect& main = placement.mainWindow;
  platform::Point place{main.right, main.top};
  // The lowest bottom edge wins, so the order of openPanels does not matter and gaps between
  // panels are not filled.
  for (const platform::Rect& panel : placement.openPanels)
    place.y = std::max(place.y, panel.bottom);
  if (place.x + placement.width > placement.desktop.right) place.x = main.left - placement.width;
  return place;
}

}  // namespace kestrix::assist
