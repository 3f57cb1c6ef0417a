#include "inspect/picture_points.h"

#include <algorithm>
#include <unordered_map>

namespace kestrix::inspect {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFFu;

struct ColourGroup {
  uint32_t colour = 0;
  std::vector<platform::Point> pixels;
};

std::vector<ColourGroup> GroupByColour(const platform::Image& picture, uint32_t background) {
  std::vector<ColourGroup> groups;
  std::unordered_map<uint32_t, size_t> index;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      uint32_t colour = picture.At(x, y) & kColourBits;
      if (colour == background) continue;
      auto [it, added] = index.try_emplace(colour, groups.size());
      if (added) groups.push_back({colour, {}});
      groups[it->second].pixels.push_back({x, y});
    }
  }
  std::stable_sort(groups.begin(), groups.end(), [](const ColourGroup& a, const ColourGroup& b) {
    return a.pixels.size() < b.pixels.size();
  });
  return groups;
}

}  // namespace

PicturePoints BuildPicturePoints(const platform::Image& picture) {
  PicturePoints result;
  result.width = picture.width;
  result.height = picture.height;
  if (picture.pixels.empty()) return result;
  for (const ColourGroup& group : GroupByColour(picture, picture.At(0, 0) & kColourBits)) {
    for (platform::Point p : group.pixels) {
      result.points.push_back({p.x, p.y, picture.At(p.x, p.y) | 0xFF000000u});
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
