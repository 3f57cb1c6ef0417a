#include "inspect/capture.h"

#include <algorithm>
#include <exception>

#include "base/cp1251.h"
#include "engine/host.h"

namespace kestrix::inspect {

namespace {

using platform::Image;
using platform::Point;
using platform::Rect;

// The reasons written to the log, as the program has always worded them.
constexpr const char* kCopyFailedUtf8 = "Не удалось скопировать картинку.";
constexpr const char* kWindowCopyFailedUtf8 = "Не удалось скопировать картинку повторно.";
constexpr const char* kRuntimeErrorUtf8 = "Ошибка выполнения скрипта 3317 ";

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

bool Covers(const Image& image, const Rect& r) {
  return image.width == r.Width() && image.height == r.Height() &&
         image.pixels.size() == static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height());
}

// The back-end gives either the whole rectangle or the part of it inside `bounds`; which
// one it gave is told by the image's size. Anything else is no usable capture.
bool Place(Capture& capture, const Rect& requested, const Rect& bounds) {
  Rect part = Intersect(requested, bounds);
  if (IsEmpty(part)) return false;
  if (Covers(capture.image, part)) {
    capture.originX = part.left - requested.left;
    capture.originY = part.top - requested.top;
    return true;
  }
  capture.originX = capture.originY = 0;
  return Covers(capture.image, requested);
}

bool CaptureScreenPart(platform::Desktop& desktop, const Rect& rect, Capture& capture) {
  return desktop.CaptureScreen(rect, capture.image) && Place(capture, rect, desktop.ScreenRect());
}

bool CaptureWindowPart(platform::Desktop& desktop, platform::Hwnd window, const Rect& rect,
                       Capture& capture) {
  std::optional<Point> offset = ClientOffset(desktop, window);
  Rect clientArea;
  if (!offset || !desktop.GetClientRect(window, clientArea)) return false;
  Rect inClient{rect.left - offset->x, rect.top - offset->y, rect.right - offset->x,
                rect.bottom - offset->y};
  return desktop.CaptureWindow(window, inClient, capture.image) &&
         Place(capture, inClient, clientArea);
}

}  // namespace

std::optional<Point> ClientOffset(platform::Desktop& desktop, platform::Hwnd window) {
  Rect frame;
  Point client{0, 0};
  if (!desktop.GetWindowRect(window, frame) || !desktop.ClientToScreen(window, client)) {
    return std::nullopt;
  }
  return Point{client.x - frame.left, client.y - frame.top};
}

Capture CaptureArea(TScanThread& runner, platform::Hwnd window, const Rect& rect, bool logFailure) {
  Capture capture;
  platform::Desktop& desktop = runner.env().desktop;
  try {
    capture.ok =
        !IsEmpty(rect) && (window == 0 ? CaptureScreenPart(desktop, rect, capture)
                                       : CaptureWindowPart(desktop, window, rect, capture));
  } catch (const std::exception&) {
    // Out of memory for the image: the search fails, and the tabs say so for a moment.
    runner.env().host.ShowTabHint(runner, Utf8ToCp1251(kRuntimeErrorUtf8));
    return Capture{};
  }
  if (!capture.ok) {
    if (!logFailure) return Capture{};
    runner.WriteLog(runner.CommandWord,
                    Utf8ToCp1251(window == 0 ? kCopyFailedUtf8 : kWindowCopyFailedUtf8));
    return Capture{};
  }
  runner.env().host.ShowCapturePreview(runner, capture.image);
  return capture;
}

}  // namespace kestrix::inspect
