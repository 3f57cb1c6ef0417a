#include "inspect/picture_points.h"

#include <algorithm>

namespace kestrix::inspect {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFFu;

// A non-background pixel: its colour and its place in scan order.
struct Found {
  uint32_t colour;
  uint32_t scanIndex;
};

struct Group {
  size_t begin, end;  // in the sorted pixels
  uint32_t firstSeen;
};

}  // namespace

// Sorting the pixels by colour groups them without a container per colour: the picture
// is decoded and rebuilt at every search, so this is kept cheap.
PicturePoints BuildPicturePoints(const platform::Image& picture) {
  PicturePoints result;
  result.width = picture.width;
  result.height = picture.height;
  if (picture.pixels.empty()) return result;
  const uint32_t background = picture.pixels[0] & kColourBits;
  std::vector<Found> pixels;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    uint32_t colour = picture.pixels[i] & kColourBits;
    if (colour != background) pixels.push_back({colour, static_cast<uint32_t>(i)});
  }
  // Scan order is kept within each colour.
  std::sort(pixels.begin(), pixels.end(), [](const Found& a, const Found& b) {
    return a.colour != b.colour ? a.colour < b.colour : a.scanIndex < b.scanIndex;
  });
  std::vector<Group> groups;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i == 0 || pixels[i].colour != pixels[i - 1].colour) {
      groups.push_back({i, i, pixels[i].scanIndex});
    }
    groups.back().end = i + 1;
  }
  // Rarest first; among equal counts the colour met first in the picture.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    size_t na = a.end - a.begin, nb = b.end - b.begin;
    return na != nb ? na < nb : a.firstSeen < b.firstSeen;
  });
  const auto width = static_cast<uint32_t>(picture.width);
  result.points.reserve(pixels.size());
  for (const Group& g : groups) {
    for (size_t i = g.begin; i < g.end; ++i) {
      uint32_t index = pixels[i].scanIndex;
      result.points.push_back({static_cast<int32_t>(index % width),
                               static_cast<int32_t>(index / width),
                               picture.pixels[index] | 0xFF000000u});
    }
  }
  const PicturePoint anchor = result.points.empty() ? PicturePoint{} : result.points[0];
  for (size_t k = 1; k < result.points.size(); ++k) {
    result.points[k].x -= anchor.x;
    result.points[k].y -= anchor.y;
  }
  return result;
}

}  // namespace kestrix::inspect
