#pragma once
// Finding pixels of wanted colours in the rows of a 32-bit image, as fast as the memory
// delivers them: SSE2 (the x86-64 baseline) tests four pixels at a time, and a plain loop
// serves other machines. Pixels are 0xAARRGGBB as the platform captures them; the alpha
// byte never decides a match.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrix::inspect {

// Inclusive bounds for each channel, packed like a pixel (blue in the low byte); the
// alpha bounds are always 0 and 255.
struct ColourBox {
  uint32_t low = 0;
  uint32_t high = 0xFFFFFFFFu;
  bool operator==(const ColourBox&) const = default;
};

// Boxes from script colour numbers (red in the low byte).
ColourBox ExactBox(uint32_t colour);
// For each channel the smaller of the two colours' values is the minimum.
ColourBox SpanBox(uint32_t colour1, uint32_t colour2);
// Per channel inclusive bounds in the order red, green, blue.
ColourBox ChannelBox(const uint8_t low[3], const uint8_t high[3]);
// Every channel bound moved outwards by tolerance, stopping at 0 and 255.
ColourBox Widened(const ColourBox& box, int tolerance);
bool InBox(uint32_t pixel, const ColourBox& box);

// One colour compared for equality, or a list of boxes of which a pixel must fit one.
class PixelMatcher {
 public:
  static PixelMatcher Exact(uint32_t colour);
  static PixelMatcher Boxes(std::vector<ColourBox> boxes);

  bool Matches(uint32_t pixel) const;
  // The positions of the matching pixels among row[0, width), ascending, written to hits
  // (room for width entries); returns how many.
  size_t FindInRow(const uint32_t* row, int32_t width, int32_t* hits) const;

 private:
  // A box's bounds repeated for four pixels, ready for 16-byte loads.
  struct alignas(16) Lanes {
    uint32_t low[4];
    uint32_t high[4];
  };
  bool exact_ = true;
  uint32_t wanted_ = 0;  // a pixel's colour bits, alpha cleared
  std::vector<ColourBox> boxes_;
  std::vector<Lanes> lanes_;
};

}  // namespace kestrix::inspect
