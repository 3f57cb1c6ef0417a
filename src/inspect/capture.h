#pragma once
// Capturing a rectangle of the screen or of one window for the colour and picture
// searches: one 32-bit image per call, taken through the platform's capture services.
//
// A rectangle that reaches past the screen (or past the window's client area) gives the
// part that could be captured; the pixels outside it are absent, never black, and a
// search never matches them. A capture that gets nothing fails, and its caller reports
// the failure; it never reads as an image of black pixels.
#include <cstdint>

#include "engine/runner.h"
#include "platform/desktop.h"

namespace kestrix::inspect {

struct Capture {
  bool ok = false;
  platform::Image image;  // the part of the rectangle that was captured
  // Where the image's top-left pixel lies inside the requested rectangle.
  int32_t originX = 0;
  int32_t originY = 0;
};

// window 0: the rectangle is in screen coordinates. Otherwise it is in the window's own
// coordinates (relative to its top-left corner, frame included) and the window is
// captured even when covered; only its client area has pixels to give. Right and bottom
// are exclusive. Failures write their reason to the runner's log unless logFailure is
// false; a successful capture is also handed to the host's capture preview.
Capture CaptureArea(TScanThread& runner, platform::Hwnd window, const platform::Rect& rect,
                    bool logFailure = true);

// Where the client area's top-left corner lies in the window's own coordinates; nothing
// when the window is gone.
std::optional<platform::Point> ClientOffset(platform::Desktop& desktop, platform::Hwnd window);

// The log line of event logging for a failed capture.
inline constexpr const char* kCaptureFailedLog = "error retrieving pictures";

}  // namespace kestrix::inspect
