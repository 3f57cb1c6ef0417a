#include "platform/sim/compose.h"

#include <algorithm>

namespace kestrix::sim {

using platform::Image;
using platform::Point;
using platform::Rect;

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) return {};
  return r;
}

Canvas::Canvas(Image& image, const Rect& area, uint32_t bgra)
    : image_(image), area_(area), clip_(area) {
  image_.width = area.Width();
  image_.height = area.Height();
  image_.pixels.assign(static_cast<size_t>(image_.width) * image_.height, bgra);
}

void Canvas::SetClip(const Rect& clip) {
  clip_ = Intersect(clip, area_);
}

uint32_t& Canvas::At(int32_t x, int32_t y) {
  return image_.pixels[static_cast<size_t>(y - area_.top) * image_.width + (x - area_.left)];
}

void Canvas::Fill(const Rect& r, uint32_t bgra) {
  Rect c = Intersect(r, clip_);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    std::fill_n(&At(c.left, y), c.Width(), bgra);
  }
}

void Canvas::Plot(Point p, uint32_t bgra) {
  if (clip_.Contains(p)) At(p.x, p.y) = bgra;
}

void Canvas::Draw(const Image& picture, Point at) {
  Rect c = Intersect({at.x, at.y, at.x + picture.width, at.y + picture.height}, clip_);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const uint32_t* row = &picture.pixels[static_cast<size_t>(y - at.y) * picture.width];
    std::copy_n(row + (c.left - at.x), c.Width(), &At(c.left, y));
  }
}

Rect ClientOnScreen(const ScenarioWindow& w) {
  return {w.rect.left + w.client.left, w.rect.top + w.client.top, w.rect.left + w.client.right,
          w.rect.top + w.client.bottom};
}

void PaintClient(Canvas& canvas, const ScenarioWindow& w, Point origin) {
  Rect client{origin.x, origin.y, origin.x + w.client.Width(), origin.y + w.client.Height()};
  Rect outer = canvas.clip();
  canvas.SetClip(Intersect(client, outer));
  canvas.Fill(client, platform::ColorToBgra(w.color));
  if (w.picture) canvas.Draw(*w.picture, origin);
  for (const ScenarioBox& b : w.boxes) {
    Rect r{origin.x + b.rect.left, origin.y + b.rect.top, origin.x + b.rect.right,
           origin.y + b.rect.bottom};
    canvas.Fill(r, platform::ColorToBgra(b.color));
  }
  for (const ScenarioPixel& p : w.pixels) {
    canvas.Plot({origin.x + p.x, origin.y + p.y}, platform::ColorToBgra(p.color));
  }
  canvas.SetClip(outer);
}

}  // namespace kestrix::sim
