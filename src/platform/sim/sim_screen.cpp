// The screen of the simulated desktop, painted from the windows on each capture.
#include <cstdint>

#include "platform/sim/compose.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::Hwnd;
using platform::Image;
using platform::Point;
using platform::Rect;

Rect SimDesktop::ScreenRect() {
  std::lock_guard lock(mutex_);
  return {0, 0, screenWidth_, screenHeight_};
}

// Windows are painted bottom to top over the screen's fill: the whole window rectangle
// in its colour, then its client area's content.
bool SimDesktop::Capture(const Rect& screen, Image& image) {
  // Only the part on the screen is captured, so the image can be smaller than asked for. The
  // caller holds mutex_.
  Rect area = Intersect(screen, {0, 0, screenWidth_, screenHeight_});
  if (IsEmpty(area)) {
    image = Image{};
    return false;
  }
  Canvas canvas(image, area, platform::ColorToBgra(screenColor_));
  // windows_ starts with the topmost window, so going backwards lets upper windows paint over
  // lower ones.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (!Shown(*it)) continue;
    const ScenarioWindow& w = it->model;
    // Undoes the clip to the previous window's rectangle, which would otherwise cut off this one.
    canvas.SetClip(area);
    canvas.Fill(w.rect, platform::ColorToBgra(w.color));
    // Keeps the content inside the window, even where the client area reaches beyond it.
    canvas.SetClip(w.rect);
    Rect client = ClientOnScreen(w);
    PaintClient(canvas, w, {client.left, client.top});
  }
  return true;
}

bool SimDesktop::CaptureScreen(const Rect& screen, Image& image) {
  std::lock_guard lock(mutex_);
  return Capture(screen, image);
}

// Takes client coordinates and paints this window alone, so windows above it do not cover it.
// There is no test of Shown either.
bool SimDesktop::CaptureWindow(Hwnd hwnd, const Rect& client, Image& image) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  Rect area =
      w ? Intersect(client, {0, 0, w->model.client.Width(), w->model.client.Height()}) : Rect{};
  // A missing window gives an empty area and leaves here too, so w is not null below.
  if (IsEmpty(area)) {
    image = Image{};
    return false;
  }
  Canvas canvas(image, area, platform::ColorToBgra(w->model.color));
  PaintClient(canvas, w->model, {0, 0});
  return true;
}

bool SimDesktop::CaptureWindowFrame(Hwnd hwnd, const Rect& area, Image& image) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  // The frame's origin is the window's top left corner, so the client area is painted at its
  // offset within the window.
  const Rect frame = w ? Rect{0, 0, w->model.rect.Width(), w->model.rect.Height()} : Rect{};
  const Rect clipped = Intersect(area, frame);
  if (IsEmpty(clipped)) {
    image = Image{};
    return false;
  }
  Canvas canvas(image, clipped, platform::ColorToBgra(w->model.color));
  PaintClient(canvas, w->model, {w->model.client.left, w->model.client.top});
  return true;
}

std::optional<uint32_t> SimDesktop::ScreenPixel(Point screen) {
  std::lock_guard lock(mutex_);
  Image pixel;
  // Adding 1 below would overflow.
  if (screen.x == INT32_MAX || screen.y == INT32_MAX) return std::nullopt;
  // Uses Capture because mutex_ is already held, which CaptureScreen would lock again. A point off
  // the screen gives an empty area and so no colour.
  if (!Capture({screen.x, screen.y, screen.x + 1, screen.y + 1}, pixel)) return std::nullopt;
  return platform::BgraToColor(pixel.pixels[0]);
}

}  // namespace kestrix::sim
