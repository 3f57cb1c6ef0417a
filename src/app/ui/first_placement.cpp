#include "app/ui/first_placement.h"

#include <algorithm>

namespace kestrix::ui {

QRect FirstGeometry(QSize wanted, QRect available, QMargins frame) {
  const QRect room = available.marginsRemoved(frame);
  QSize size = wanted.expandedTo(kMainWindowMinimum);
  // A screen smaller than the minimum still gets the minimum: the window manager moves it.
  size = size.boundedTo(room.size()).expandedTo(kMainWindowMinimum);
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(room.center());
  // Never above or left of the screen, where the title bar could not be reached.
  placed.moveTopLeft(
      QPoint(std::max(placed.left(), room.left()), std::max(placed.top(), room.top())));
  return placed;
}

}  // namespace kestrix::ui
