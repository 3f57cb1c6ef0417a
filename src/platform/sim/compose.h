#pragma once
// Painting the simulated screen. A Canvas is an image placed at an origin of some
// coordinate space (the screen, or one window's client area) with a clip; everything
// drawn outside the clip is dropped, so callers never check bounds themselves.
#include <cstdint>

#include "platform/desktop.h"
#include "platform/sim/scenario.h"

namespace kestrix::sim {

platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b);
inline bool IsEmpty(const platform::Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

class Canvas {
 public:
  // Allocates image for area (in space coordinates) and fills it with bgra.
  Canvas(platform::Image& image, const platform::Rect& area, uint32_t bgra);
  // Restricts drawing to clip intersected with the area.
  void SetClip(const platform::Rect& clip);
  const platform::Rect& clip() const { return clip_; }
  void Fill(const platform::Rect& r, uint32_t bgra);
  void Plot(platform::Point p, uint32_t bgra);
  void Draw(const platform::Image& picture, platform::Point at);

 private:
  uint32_t& At(int32_t x, int32_t y);
  platform::Image& image_;
  platform::Rect area_;
  platform::Rect clip_;
};

// The client area's content (fill, picture, boxes, pixels, later over earlier), with the
// client area's top-left corner at clientOrigin in the canvas's space, clipped to the
// client area and to the canvas's clip. Scenario coordinates are bounded (see
// kMaxCoordinate), so these sums never overflow.
void PaintClient(Canvas& canvas, const ScenarioWindow& w, platform::Point clientOrigin);

// The client area's position on the screen.
platform::Rect ClientOnScreen(const ScenarioWindow& w);

}  // namespace kestrix::sim
