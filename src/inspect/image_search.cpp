/*
 * Looks for a picture, given as a list of points, in a captured image or through single pixel
 * reads. Both searches take the first point as the anchor: a pixel that agrees with it is a
 * candidate, and the other points are then counted until all are compared or too many have
 * disagreed. The first point holds its own place in the picture and the later ones offsets from
 * it, so subtracting it from a hit gives the top-left corner. Agreement sets the pass mark and the
 * pixel comparison for both; SceneSearch picks its way of counting by how the picture lies within
 * the image.
 */
#include "inspect/image_search.h"

#include <algorithm>
#include <cstdlib>

#include "inspect/pixel_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrix::inspect {

namespace {

// Leaves the alpha byte out, so two pixels that differ only there are equal.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// How screen pixels are compared with the picture's, and how many points must agree.
class Agreement {
 public:
  Agreement(const PicturePoints& picture, const ImageSearchOptions& options)
      : tolerance_(options.tolerance), n_(static_cast<int64_t>(picture.points.size())) {
    // matched * 100 div n >= accuracy holds exactly when matched * 100 >= accuracy * n.
    int64_t need = options.accuracy <= 0 ? 1 : (options.accuracy * n_ + 99) / 100;
    // The division above rounds up: 80 per cent of 7 points is (560 + 99) / 100 = 6, since 5 would
    // give only 71. The floor of 1 keeps the pass mark above zero for an empty picture too.
    need_ = std::max<int64_t>(need, 1);
  }
  // An accuracy above 100 asks for more points than there are (101 per cent of 10 gives 11), so
  // nothing can match. Callers must check this first: with no points, AllowedMisses is negative
  // and Accuracy divides by zero.
  bool Possible() const { return n_ > 0 && need_ <= n_; }
  int64_t AllowedMisses() const { return n_ - need_; }
  int64_t Accuracy(int64_t matched) const { return matched * 100 / n_; }

  bool Agrees(uint32_t screen, uint32_t picture) const {
    if (tolerance_ < 0) return ((screen ^ picture) & kColourBits) == 0;
    // Each channel is judged alone and the limit is inclusive: with tolerance 25, 100 against 125
    // agrees and 100 against 126 does not, however close the other two are.
    for (int shift : {0, 8, 16}) {
      int a = static_cast<int>((screen >> shift) & 0xFF),
          b = static_cast<int>((picture >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance_) return false;
    }
    return true;
  }
  // The matcher has to accept the same pixels as Agrees, because CountAgreeing takes the anchor as
  // agreeing without testing it again.
  PixelMatcher AnchorMatcher(uint32_t anchorPixel) const {
    uint32_t colour = platform::BgraToColor(anchorPixel);
    if (tolerance_ < 0) return PixelMatcher::Exact(colour);
    return PixelMatcher::Boxes({Widened(ExactBox(colour), tolerance_)});
  }

 private:
  int tolerance_;
  int64_t n_;
  int64_t need_ = 1;
};

// Counts the agreeing points for the anchor at (ax, ay); gives up (nothing) as soon as
// too many points have disagreed for the position to be an occurrence.
template <class PixelAt>
std::optional<int64_t> CountAgreeing(const PicturePoints& picture, const Agreement& agreement,
                                     PixelAt pixelAt) {
  int64_t misses = 0, allowed = agreement.AllowedMisses();
  const std::vector<PicturePoint>& points = picture.points;
  // Starts at 1 because the caller has already matched the anchor. The result still includes it,
  // as only misses are taken off the full number.
  for (size_t k = 1; k < points.size(); ++k) {
    std::optional<uint32_t> screen = pixelAt(points[k]);
    if (!screen || !agreement.Agrees(*screen, points[k].pixel)) {
      // With 7 points at 80 per cent one miss is allowed, so the second ends the count.
      if (++misses > allowed) return std::nullopt;
    }
  }
  return static_cast<int64_t>(points.size()) - misses;
}

// The candidate search in a captured image.
class SceneSearch {
 public:
  // Keeps references to the scene, picture and options, so all three must outlive this object.
  SceneSearch(const platform::Image& scene, const PicturePoints& picture,
              const ImageSearchOptions& options, platform::Point minTopLeft)
      : scene_(scene),
        picture_(picture),
        options_(options),
        agreement_(picture, options),
        minTopLeft_(minTopLeft) {
    // Turns each offset into a distance in the scene's pixel array: in a scene 1920 wide, (-3, 2)
    // becomes 3837. It is signed because a point may lie above or left of the anchor. Entry k - 1
    // belongs to point k.
    for (size_t k = 1; k < picture.points.size(); ++k) {
      const PicturePoint& p = picture.points[k];
      offsets_.push_back(static_cast<ptrdiff_t>(p.y) * scene.width + p.x);
    }
    LayOutRows();
  }

  std::vector<Occurrence> Run(const std::atomic<bool>& stop) {
    std::vector<Occurrence> found;
    if (!agreement_.Possible() || options_.count == 0 || scene_.pixels.empty()) return found;
    const PixelMatcher anchor = agreement_.AnchorMatcher(picture_.points[0].pixel);
    // One slot per pixel, enough for a row that matches the anchor throughout.
    std::vector<int32_t> hits(static_cast<size_t>(scene_.width));
    // The stop flag is looked at once per row, and what was found before it is still returned.
    for (int32_t y = 0; y < scene_.height && !stop; ++y) {
      const uint32_t* row = &scene_.pixels[static_cast<size_t>(y) * scene_.width];
      size_t n = anchor.FindInRow(row, scene_.width, hits.data());
      for (size_t i = 0; i < n; ++i) {
        if (std::optional<Occurrence> o = TryAt(hits[i], y)) {
          found.push_back(*o);
          if (options_.count > 0 && static_cast<int64_t>(found.size()) >= options_.count) {
            return found;
          }
        }
      }
    }
    return found;
  }

 private:
  std::optional<Occurrence> TryAt(int32_t x, int32_t y) const {
    const PicturePoint& anchor = picture_.points[0];
    int32_t left = x - anchor.x, top = y - anchor.y;
    if (left < minTopLeft_.x || top < minTopLeft_.y) return std::nullopt;
    std::optional<int64_t> matched;
#if defined(__SSE2__)
    // The test uses the padded width because rows are loaded four pixels at a time. A picture 5
    // wide is read as 8, so in a scene 100 wide this path takes left up to 92; 93 to 95 go to the
    // offsets below, and anything further right to the checked lookup.
    if (left >= 0 && top >= 0 && left + rowWidth_ <= scene_.width &&
        top + picture_.height <= scene_.height) {
      matched = CountAgreeingRows(left, top);
    } else
#endif
        if (left >= 0 && top >= 0 && left + picture_.width <= scene_.width &&
            top + picture_.height <= scene_.height) {
      // The whole picture lies inside the scene: no bounds to check.
      const uint32_t* at = &scene_.pixels[static_cast<size_t>(y) * scene_.width + x];
      // CountAgreeing asks for the points from 1 upwards, once each and in order, so a running
      // index pairs each with its offset. Changing that order would break the pairing.
      size_t k = 0;
      matched = CountAgreeing(picture_, agreement_, [&](const PicturePoint&) {
        return std::optional<uint32_t>(at[offsets_[k++]]);
      });
    } else {
      matched = CountAgreeing(picture_, agreement_, [&](const PicturePoint& p) {
        int32_t px = x + p.x, py = y + p.y;
        // A point outside the scene counts as a miss, so a picture that is partly cut off can
        // still reach the accuracy.
        if (px < 0 || py < 0 || px >= scene_.width || py >= scene_.height) {
          return std::optional<uint32_t>();
        }
        return std::optional<uint32_t>(scene_.At(px, py));
      });
    }
    if (!matched) return std::nullopt;
    return Occurrence{left, top, agreement_.Accuracy(*matched)};
  }

  // The picture again as rows padded to whole groups of four pixels: its colours, and a
  // mask that is set where a point is (the background and the padding never count).
  void LayOutRows() {
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    rowWidth_ = (picture_.width + 3) / 4 * 4;
    size_t size = static_cast<size_t>(rowWidth_) * picture_.height;
    rowPixels_.assign(size, 0);
    rowMask_.assign(size, 0);
    const PicturePoint& anchor = picture_.points.empty() ? PicturePoint{} : picture_.points[0];
    for (size_t k = 0; k < picture_.points.size(); ++k) {
      const PicturePoint& p = picture_.points[k];
      // With the anchor at (4, 2), a later point stored as (-1, 3) lands in column 3 of row 5.
      int32_t x = k == 0 ? p.x : anchor.x + p.x, y = k == 0 ? p.y : anchor.y + p.y;
      size_t at = static_cast<size_t>(y) * rowWidth_ + x;
      rowPixels_[at] = p.pixel;
      rowMask_[at] = 0xFFFFFFFFu;
    }
  }

#if defined(__SSE2__)
  // All points compared four at a time, row by row, without a branch per point; gives up
  // after the first row that leaves too many points disagreeing.
  std::optional<int64_t> CountAgreeingRows(int32_t left, int32_t top) const {
    const int64_t allowed = agreement_.AllowedMisses();
    // When not exact, the tolerance is repeated in the three colour bytes, so 25 gives 0xFF191919.
    // It must not exceed 255, or it would carry into the next byte.
    const bool exact = options_.tolerance < 0;
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
    // The alpha byte's tolerance is 255, so that it always agrees.
    const __m128i tolerance = _mm_set1_epi32(static_cast<int>(
        0xFF000000u | 0x010101u * static_cast<uint32_t>(exact ? 0 : options_.tolerance)));
    const __m128i zero = _mm_setzero_si128();
    int64_t misses = 0;
    for (int32_t y = 0; y < picture_.height; ++y) {
      const uint32_t* scene = &scene_.pixels[static_cast<size_t>(top + y) * scene_.width + left];
      const size_t row = static_cast<size_t>(y) * rowWidth_;
      __m128i bad = zero;  // per lane, minus the points that disagree
      for (int32_t x = 0; x < rowWidth_; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scene + x));
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&rowPixels_[row + x]));
        __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&rowMask_[row + x]));
        __m128i agree;
        if (exact) {
          agree = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(s, p), colourBits), zero);
        } else {
          // Saturating subtraction stops at 0, so one of the two results holds the distance and
          // the other is 0: 10 against 30 gives 0 and 20. Taking off the tolerance the same way
          // leaves a lane zero only if all its bytes are within it.
          __m128i difference = _mm_or_si128(_mm_subs_epu8(s, p), _mm_subs_epu8(p, s));
          agree = _mm_cmpeq_epi32(_mm_subs_epu8(difference, tolerance), zero);
        }
        // A disagreeing point leaves all bits set, which is -1 as an integer; a lane with an empty
        // mask adds nothing.
        bad = _mm_add_epi32(bad, _mm_andnot_si128(agree, m));
      }
      alignas(16) int32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), bad);
      // Lane sums of -2, 0, -1 and 0 add 3 misses. The anchor is compared here again with the
      // rest, so misses cover the whole picture.
      misses -= int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
      if (misses > allowed) return std::nullopt;
    }
    return static_cast<int64_t>(picture_.points.size()) - misses;
  }
#endif

  const platform::Image& scene_;
  const PicturePoints& picture_;
  const ImageSearchOptions& options_;
  Agreement agreement_;
  platform::Point minTopLeft_;
  std::vector<ptrdiff_t> offsets_;
  int32_t rowWidth_ = 0;
  std::vector<uint32_t> rowPixels_, rowMask_;
};

}  // namespace

std::vector<Occurrence> FindPicture(const platform::Image& scene, const PicturePoints& picture,
                                    const ImageSearchOptions& options, platform::Point minTopLeft,
                                    const std::atomic<bool>& stop) {
  return SceneSearch(scene, picture, options, minTopLeft).Run(stop);
}

std::vector<Occurrence> FindPictureByReads(const platform::Rect& area, const PixelRead& read,
                                           const PicturePoints& picture,
                                           const ImageSearchOptions& options,
                                           const std::atomic<bool>& stop) {
  std::vector<Occurrence> found;
  Agreement agreement(picture, options);
  if (!agreement.Possible() || options.count == 0) return found;
  const PicturePoint& anchor = picture.points[0];
  for (int32_t y = area.top; y < area.bottom && !stop; ++y) {
    // Only the anchor is confined to the area. Other points are read wherever they fall, and the
    // reported corner may lie left of or above it.
    for (int32_t x = area.left; x < area.right; ++x) {
      std::optional<uint32_t> first = read({x, y});
      if (!first || !agreement.Agrees(*first, anchor.pixel)) continue;
      std::optional<int64_t> matched =
          CountAgreeing(picture, agreement, [&](const PicturePoint& p) {
            return read({x + p.x, y + p.y});
          });
      if (!matched) continue;
      found.push_back({x - anchor.x, y - anchor.y, agreement.Accuracy(*matched)});
      // A count of zero has returned earlier, and a negative one lets the search run to the end.
      if (options.count > 0 && static_cast<int64_t>(found.size()) >= options.count) return found;
    }
  }
  return found;
}

}  // namespace kestrix::inspect
