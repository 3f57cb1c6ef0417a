/*
 * Finds the pixels of a row that have one exact colour or lie in at least one of several colour
 * boxes. Script colours are first turned into the pixel layout, either as a single wanted value or
 * as boxes with a low and a high bound per channel, and a PixelMatcher is built from one or the
 * other. FindInRow then writes the matching columns to hits in ascending order and returns their
 * number, with SSE2 where the build has it and pixel by pixel otherwise. Alpha plays no part in a
 * match.
 */
#include "inspect/pixel_search.h"

#include <algorithm>

#include "platform/desktop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrix::inspect {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFFu;
// The alpha of a box's high bound. With 0 in the low bound it lets every alpha through the vector
// comparison, which looks at all four bytes, while InBox skips alpha altogether.
constexpr uint32_t kAlphaHigh = 0xFF000000u;

uint32_t Byte(uint32_t value, int shift) {
  return (value >> shift) & 0xFF;
}

#if defined(__SSE2__)
// Appends x + i for every set bit i of the 4-bit lane mask.
inline size_t AppendLanes(int mask, int32_t x, int32_t* hits, size_t n) {
  // mask & (mask - 1) clears the lowest set bit, so columns come out in ascending order: mask 1010
  // in binary at x = 20 appends 21 and 23.
  for (; mask != 0; mask &= mask - 1) hits[n++] = x + __builtin_ctz(static_cast<unsigned>(mask));
  return n;
}

inline int LaneMask(__m128i lanes) {
  // Takes the top bit of each 32-bit lane, which is enough because a comparison leaves a lane all
  // ones or all zeros.
  return _mm_movemask_ps(_mm_castsi128_ps(lanes));
}

// Sixteen pixels a step: the four comparisons are joined before the one test, so a row
// without a match costs little more than reading it.
size_t FindExactSse2(const uint32_t* row, int32_t width, uint32_t wanted, int32_t* hits) {
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourBits));
  const __m128i want = _mm_set1_epi32(static_cast<int>(wanted));
  size_t n = 0;
  int32_t x = 0;
  auto equal = [&](int32_t at) {
    // An unaligned load, so a row may start at any pixel.
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    return _mm_cmpeq_epi32(_mm_and_si128(p, mask), want);
  };
  for (; x + 16 <= width; x += 16) {
    __m128i a = equal(x), b = equal(x + 4), c = equal(x + 8), d = equal(x + 12);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    n = AppendLanes(LaneMask(a), x, hits, n);
    n = AppendLanes(LaneMask(b), x + 4, hits, n);
    n = AppendLanes(LaneMask(c), x + 8, hits, n);
    n = AppendLanes(LaneMask(d), x + 12, hits, n);
  }
  // The last 0 to 15 pixels go one at a time, since a full step would read past the row. With a
  // width of 35, the steps cover 0 to 31 and this loop 32 to 34.
  for (; x < width; ++x) {
    if ((row[x] & kColourBits) == wanted) hits[n++] = x;
  }
  return n;
}

// A channel fits when neither low - pixel nor pixel - high (saturating) is above 0, so a
// pixel fits a box when its lane of the two differences, joined, is 0.
inline __m128i Fits(__m128i p, __m128i low, __m128i high) {
  // For a channel bounded by 100 and 120, a value of 90 leaves 10 from the first difference, 125
  // leaves 5 from the second, and 110 leaves 0 from both.
  __m128i outside = _mm_or_si128(_mm_subs_epu8(low, p), _mm_subs_epu8(p, high));
  return _mm_cmpeq_epi32(outside, _mm_setzero_si128());
}

// Holds the bounds of a number of boxes fixed at compile time, loaded once before the row is
// scanned. It needs at least one box, as FitsAny starts from box 0, and the aligned loads need
// lanes on a 16-byte boundary.
template <size_t Boxes>
struct FixedBoxes {
  __m128i low[Boxes], high[Boxes];
  explicit FixedBoxes(const uint32_t (*lanes)[8]) {
    for (size_t b = 0; b < Boxes; ++b) {
      low[b] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[b]));
      high[b] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[b] + 4));
    }
  }
  __m128i FitsAny(__m128i p) const {
    __m128i any = Fits(p, low[0], high[0]);
    for (size_t b = 1; b < Boxes; ++b) any = _mm_or_si128(any, Fits(p, low[b], high[b]));
    return any;
  }
};

// For a box count known only at run time. It borrows the lanes, which must outlive it, and loads
// the bounds again for each group of four pixels.
struct AnyBoxes {
  const uint32_t (*lanes)[8];
  size_t count;
  __m128i FitsAny(__m128i p) const {
    __m128i any = _mm_setzero_si128();
    for (size_t b = 0; b < count; ++b) {
      any = _mm_or_si128(any, Fits(p, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[b])),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[b] + 4))));
    }
    return any;
  }
};

// Sixteen pixels a step, as for one exact colour.
template <class Boxes>
size_t FindBoxesSse2(const uint32_t* row, int32_t width, const Boxes& boxes,
                     const PixelMatcher& matcher, int32_t* hits) {
  size_t n = 0;
  int32_t x = 0;
  auto fits = [&](int32_t at) {
    return boxes.FitsAny(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)));
  };
  for (; x + 16 <= width; x += 16) {
    __m128i a = fits(x), b = fits(x + 4), c = fits(x + 8), d = fits(x + 12);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    n = AppendLanes(LaneMask(a), x, hits, n);
    n = AppendLanes(LaneMask(b), x + 4, hits, n);
    n = AppendLanes(LaneMask(c), x + 8, hits, n);
    n = AppendLanes(LaneMask(d), x + 12, hits, n);
  }
  for (; x < width; ++x) {
    // The tail tests the matcher's boxes_ while the steps above use lanes_, so both must describe
    // the same boxes.
    if (matcher.Matches(row[x])) hits[n++] = x;
  }
  return n;
}
#endif

}  // namespace

ColourBox ExactBox(uint32_t colour) {
  // A number beyond 24 bits is no pixel's colour: a box whose bounds cross holds nothing.
  if (colour > kColourBits) return {kColourBits, kAlphaHigh};
  uint32_t pixel = platform::ColorToBgra(colour) & kColourBits;
  return {pixel, pixel | kAlphaHigh};
}

// The two colours may be given in any order, as each channel is sorted by itself: channel values
// 10 and 80 in one colour with 40 and 20 in the other span 10 to 40 and 20 to 80.
ColourBox SpanBox(uint32_t colour1, uint32_t colour2) {
  uint32_t a = platform::ColorToBgra(colour1), b = platform::ColorToBgra(colour2);
  ColourBox box{0, kAlphaHigh};
  for (int shift : {0, 8, 16}) {
    box.low |= std::min(Byte(a, shift), Byte(b, shift)) << shift;
    box.high |= std::max(Byte(a, shift), Byte(b, shift)) << shift;
  }
  return box;
}

// The arrays run red, green, blue. Bounds that cross in one channel are kept as given and make the
// whole box empty.
ColourBox ChannelBox(const uint8_t low[3], const uint8_t high[3]) {
  // Red is the third byte of a pixel, blue the first.
  return {uint32_t{low[0]} << 16 | uint32_t{low[1]} << 8 | low[2],
          kAlphaHigh | uint32_t{high[0]} << 16 | uint32_t{high[1]} << 8 | high[2]};
}

ColourBox Widened(const ColourBox& box, int tolerance) {
  for (int shift : {0, 8, 16}) {
    // Widening could uncross the bounds: 10 to 5 with a tolerance of 5 would turn into 5 to 10 and
    // start to match.
    if (Byte(box.low, shift) > Byte(box.high, shift)) return box;  // empty stays empty
  }
  ColourBox wide{0, kAlphaHigh};
  for (int shift : {0, 8, 16}) {
    // Signed arithmetic lets the bound go below 0 before it is clamped: 3 - 10 is -7 and becomes
    // 0. Without the clamp an overflow such as 250 + 10 would spill into the next channel.
    int low = static_cast<int>(Byte(box.low, shift)) - tolerance;
    int high = static_cast<int>(Byte(box.high, shift)) + tolerance;
    wide.low |= static_cast<uint32_t>(std::clamp(low, 0, 255)) << shift;
    wide.high |= static_cast<uint32_t>(std::clamp(high, 0, 255)) << shift;
  }
  return wide;
}

// Both bounds belong to the box.
bool InBox(uint32_t pixel, const ColourBox& box) {
  for (int shift : {0, 8, 16}) {
    uint32_t c = Byte(pixel, shift);
    if (c < Byte(box.low, shift) || c > Byte(box.high, shift)) return false;
  }
  return true;
}

PixelMatcher PixelMatcher::Exact(uint32_t colour) {
  PixelMatcher m;
  // A number beyond 24 bits keeps alpha bits that no masked pixel has: it never matches.
  m.wanted_ = colour > kColourBits ? 0xFFFFFFFFu : platform::ColorToBgra(colour) & kColourBits;
  return m;
}

PixelMatcher PixelMatcher::Boxes(std::vector<ColourBox> boxes) {
  PixelMatcher m;
  m.exact_ = false;
  m.boxes_ = std::move(boxes);
  for (const ColourBox& box : m.boxes_) {
    Lanes lanes;
    // Each bound is repeated four times so that one load compares it with four pixels at once.
    for (int i = 0; i < 4; ++i) lanes.low[i] = box.low, lanes.high[i] = box.high;
    m.lanes_.push_back(lanes);
  }
  return m;
}

bool PixelMatcher::Matches(uint32_t pixel) const {
  if (exact_) return (pixel & kColourBits) == wanted_;
  // With no boxes this is false, in agreement with the zero case of FindInRow.
  return std::any_of(boxes_.begin(), boxes_.end(),
                     [&](const ColourBox& box) { return InBox(pixel, box); });
}

// hits must have room for width entries, as every pixel of the row may match.
size_t PixelMatcher::FindInRow(const uint32_t* row, int32_t width, int32_t* hits) const {
#if defined(__SSE2__)
  if (exact_) return FindExactSse2(row, width, wanted_, hits);
  static_assert(sizeof(Lanes) == 8 * sizeof(uint32_t));
  // Each Lanes is viewed as eight numbers, four low bounds and then four high ones; the assertion
  // above makes sure that no padding shifts the next box.
  const auto* lanes = reinterpret_cast<const uint32_t(*)[8]>(lanes_.data());
  switch (lanes_.size()) {
    case 0:
      return 0;
    // Up to eight boxes get a loop compiled for their exact number; more share the run-time one in
    // the default case.
    case 1:
      return FindBoxesSse2(row, width, FixedBoxes<1>(lanes), *this, hits);
    case 2:
      return FindBoxesSse2(row, width, FixedBoxes<2>(lanes), *this, hits);
    case 3:
      return FindBoxesSse2(row, width, FixedBoxes<3>(lanes), *this, hits);
    case 4:
      return FindBoxesSse2(row, width, FixedBoxes<4>(lanes), *this, hits);
    case 5:
      return FindBoxesSse2(row, width, FixedBoxes<5>(lanes), *this, hits);
    case 6:
      return FindBoxesSse2(row, width, FixedBoxes<6>(lanes), *this, hits);
    case 7:
      return FindBoxesSse2(row, width, FixedBoxes<7>(lanes), *this, hits);
    case 8:
      return FindBoxesSse2(row, width, FixedBoxes<8>(lanes), *this, hits);
    default:
      return FindBoxesSse2(row, width, AnyBoxes{lanes, lanes_.size()}, *this, hits);
  }
#else
  size_t n = 0;
  for (int32_t x = 0; x < width; ++x) {
    if (Matches(row[x])) hits[n++] = x;
  }
  return n;
#endif
}

}  // namespace kestrix::inspect
