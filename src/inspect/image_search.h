#pragma once
// Finding a picture in an image by its rarest colour: only where a pixel agrees with the
// anchor point are the picture's other points compared, each agreement counting, and a
// position is an occurrence when the agreeing share reaches the accuracy.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "inspect/picture_points.h"
#include "platform/desktop.h"

namespace kestrix::inspect {

struct ImageSearchOptions {
  int64_t accuracy = 80;  // per cent of the points that must agree
  int64_t count = 1;      // occurrences to find; negative: all
  int tolerance = -1;     // per channel; -1: colours must be equal
};

struct Occurrence {
  int32_t left = 0;  // the picture's top-left corner
  int32_t top = 0;
  int64_t accuracy = 0;  // agreeing points * 100 div all points
  bool operator==(const Occurrence&) const = default;
};

// Searches the whole image, candidates (positions of the anchor) row by row from the top.
// An occurrence counts only when its top-left corner lies at or right of minTopLeft.x and
// at or below minTopLeft.y; picture points that fall outside the image never agree.
// Stops early when stop becomes true.
std::vector<Occurrence> FindPicture(const platform::Image& scene, const PicturePoints& picture,
                                    const ImageSearchOptions& options, platform::Point minTopLeft,
                                    const std::atomic<bool>& stop);

// The same search over the points of area, reading each pixel it needs with read
// (nothing: the pixel could not be read, and does not agree). Coordinates are area's.
using PixelRead = std::function<std::optional<uint32_t>(platform::Point)>;
std::vector<Occurrence> FindPictureByReads(const platform::Rect& area, const PixelRead& read,
                                           const PicturePoints& picture,
                                           const ImageSearchOptions& options,
                                           const std::atomic<bool>& stop);

}  // namespace kestrix::inspect
