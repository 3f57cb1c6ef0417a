#pragma once
// A picture as the picture search uses it: its pixels that differ from the background
// colour (the colour of its top-left pixel), rarest colour first, so that the search can
// anchor on a colour the screen seldom shows and look at the rest only where it agrees.
#include <cstdint>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::inspect {

struct PicturePoint {
  int32_t x = 0;  // point 0: its place in the picture; the others: relative to point 0
  int32_t y = 0;
  uint32_t pixel = 0;  // 0xAARRGGBB as the picture holds it
};

struct PicturePoints {
  // Colours in ascending order of their pixel counts, a colour met earlier in the picture
  // (rows from the top, left to right) first among equal counts; within a colour its
  // pixels in the same order. Empty when every pixel is background.
  std::vector<PicturePoint> points;
  int32_t width = 0;
  int32_t height = 0;
};

PicturePoints BuildPicturePoints(const platform::Image& picture);

}  // namespace kestrix::inspect
