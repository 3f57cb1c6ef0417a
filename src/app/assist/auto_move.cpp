/*
 * Turns one drag into a series of posted mouse and character messages, aimed at whatever window
 * lies under the cursor when the move begins. Points are kept in client coordinates, so the cursor
 * is converted before use and converted back only to place the real cursor. The injected wait runs
 * between the steps, and one flag keeps a second move from starting during it.
 */
#include "app/assist/auto_move.h"

#include <utility>

#include "app/assist/typing.h"
#include "base/numbers.h"

namespace kestrix::assist {
namespace {

namespace wm = platform::wm;
constexpr uint64_t kLeftButtonHeld = 0x0001;  // MK_LBUTTON

void Pause(const InterfaceWait& wait, int64_t ms) {
  if (ms > 0) wait(ms);
}

}  // namespace

std::string FormatMovePoint(platform::Point point) {
  return std::to_string(point.x) + ", " + std::to_string(point.y);
}

std::optional<platform::Point> ParseMovePoint(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto x = ParseInt32(text.substr(0, comma));
  auto y = ParseInt32(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return platform::Point{*x, *y};
}

std::optional<platform::Point> PointUnderCursor(platform::Desktop& desktop) {
  platform::Point cursor = desktop.GetCursorPos();
  const platform::Hwnd window = desktop.WindowFromPoint(cursor);
  // ScreenToClient rewrites cursor in place, so the value returned below is already in client
  // coordinates.
  if (window == 0 || !desktop.ScreenToClient(window, cursor)) return std::nullopt;
  return cursor;
}

bool AutoMover::Move(platform::Desktop& desktop, const AutoMoveSlot& slot,
                     const AutoMoveOptions& options, const InterfaceWait& wait) {
  if (moving_) return false;
  const platform::Point cursor = desktop.GetCursorPos();
  const platform::Hwnd window = desktop.WindowFromPoint(cursor);
  platform::Point source = cursor;
  if (window == 0 || !desktop.ScreenToClient(window, source)) return false;
  // Set only after the checks that return early, so a failed lookup cannot leave later moves
  // blocked.
  moving_ = true;
  platform::Point target = slot.point;
  if (slot.swap) std::swap(source, target);
  const bool moveCursor = options.moveCursor && !slot.swap;

  desktop.PostMessage(window, kSetCursorMessage, window, SetCursorParam(wm::kLButtonDown, 0));
  desktop.PostMessage(window, wm::kLButtonDown, 0, PointParam(source));
  // With moveCursor off the pick-up pause is waited twice, before and after the move message: 350
  // costs 700 ms.
  if (!options.moveCursor) Pause(wait, options.pickUpPause);
  desktop.PostMessage(window, wm::kMouseMove, kLeftButtonHeld, PointParam(target));
  if (moveCursor) {
    platform::Point onScreen = target;
    desktop.ClientToScreen(window, onScreen);
    desktop.SetCursorPos(onScreen.x, onScreen.y);
  }
  Pause(wait, options.pickUpPause);
  if (slot.amount != 0) {
    // One character message per digit: 25 goes out as '2', then '5'.
    for (char digit : std::to_string(slot.amount)) {
      desktop.PostMessage(window, wm::kChar, static_cast<unsigned char>(digit), 0);
    }
  }
  desktop.PostMessage(window, wm::kChar, kEnterCharacter, 0);  // accepts the proposed amount
  Pause(wait, options.amountPause);
  desktop.PostMessage(window, wm::kLButtonUp, 0, PointParam(target));
  if (moveCursor) desktop.SetCursorPos(cursor.x, cursor.y);
  moving_ = false;
  return true;
}

}  // namespace kestrix::assist
