#pragma once
// Auto-move: drags the item under the mouse cursor to one of three stored points of the
// client window (or, swapped, from the stored point to the cursor), typing the amount into
// the client's amount prompt on the way. Fired by global hot keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/assist/macro_typing.h"
#include "platform/desktop.h"

namespace kestrix::assist {

inline constexpr int kAutoMoveSlots = 3;
inline constexpr int kNoWindowUnderCursorMessage = 411;

struct AutoMoveSlot {
  platform::Point point{300, 240};  // client coordinates
  int amount = 0;                   // 0: type no number
  bool swap = false;                // take at the point, drop under the cursor
};

struct AutoMoveOptions {
  int64_t pickUpPause = 350;  // ms after picking the item up
  int64_t amountPause = 0;    // ms after typing the amount
  bool moveCursor = false;    // also move the real cursor
};

// The caption of a slot's point, "300, 240", and its reading back; absent when the text
// is not two whole numbers parted by a comma.
std::string FormatMovePoint(platform::Point point);
std::optional<platform::Point> ParseMovePoint(std::string_view text);

// The cursor in client coordinates of the window under it; absent when no window is there.
std::optional<platform::Point> PointUnderCursor(platform::Desktop& desktop);

class AutoMover {
 public:
  // Performs one move; false when another is still running (its pauses let the interface
  // handle events, so a second press of the hot key arrives during a move) or when no
  // window is under the cursor.
  bool Move(platform::Desktop& desktop, const AutoMoveSlot& slot, const AutoMoveOptions& options,
            const InterfaceWait& wait);
  bool moving() const { return moving_; }

 private:
  bool moving_ = false;
};

}  // namespace kestrix::assist
