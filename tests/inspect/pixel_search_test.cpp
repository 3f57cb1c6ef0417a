// The vector kernels of the colour and picture search against the plain definitions they
// speed up, on random data where hits, near misses and row tails all occur.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <tuple>
#include <vector>

#include "inspect/image_search.h"
#include "inspect/picture_points.h"
#include "inspect/pixel_search.h"

namespace kestrix::inspect {
namespace {

const std::atomic<bool> kNoStop{false};

// Pixels from a few colours and their neighbours, with random alpha.
uint32_t NearPalette(std::mt19937& random) {
  static const uint32_t palette[] = {0x102030, 0x405060, 0xF0F0F0, 0x000000};
  uint32_t p = palette[random() % 4];
  for (int shift : {0, 8, 16}) {
    if (random() % 3 == 0) p ^= (random() % 16) << shift;
  }
  return p | (random() & 0xFF000000u);
}

TEST(PixelSearchTest, RowScanFindsWhatTheSinglePixelTestAccepts) {
  std::mt19937 random(3);
  std::vector<PixelMatcher> matchers = {PixelMatcher::Exact(0x302010)};
  for (size_t count : {1u, 3u, 6u, 9u}) {  // the fixed paths and the general one
    std::vector<ColourBox> boxes;
    for (size_t b = 0; b < count; ++b) {
      boxes.push_back(Widened(ExactBox(platform::BgraToColor(NearPalette(random))), b % 3 * 4));
    }
    matchers.push_back(PixelMatcher::Boxes(boxes));
  }
  for (const PixelMatcher& matcher : matchers) {
    for (int32_t width = 0; width < 70; ++width) {
      std::vector<uint32_t> row(static_cast<size_t>(width));
      for (uint32_t& p : row) p = NearPalette(random);
      std::vector<int32_t> expected, hits(row.size());
      for (int32_t x = 0; x < width; ++x) {
        if (matcher.Matches(row[x])) expected.push_back(x);
      }
      hits.resize(matcher.FindInRow(row.data(), width, hits.data()));
      EXPECT_EQ(hits, expected) << width;
    }
  }
}

TEST(PixelSearchTest, BoxesFollowTheirChannels) {
  EXPECT_TRUE(InBox(platform::ColorToBgra(84235), ExactBox(84235)));
  EXPECT_FALSE(InBox(platform::ColorToBgra(84236), ExactBox(84235)));
  ColourBox wide = Widened(ExactBox(0x0000FF), 7);  // red 255 stays capped
  EXPECT_TRUE(InBox(platform::ColorToBgra(0x0707F8), wide));
  EXPECT_FALSE(InBox(platform::ColorToBgra(0x0800FF), wide));
  ColourBox span = SpanBox(0x0A1400, 0x050A0F);
  EXPECT_TRUE(InBox(platform::ColorToBgra(0x070F07), span));
  EXPECT_FALSE(InBox(platform::ColorToBgra(0x070F10), span));
}

TEST(PicturePointsTest, RarestColourFirstThenTheColourMetFirst) {
  // bg A B / B A C: C is rarest; A and B both twice, A met first.
  const uint32_t bg = 0xFF000000, a = 0xFF0000AA, b = 0xFF0000BB, c = 0xFF0000CC;
  PicturePoints p = BuildPicturePoints({3, 2, {bg, a, b, b, a, c}});
  ASSERT_EQ(p.points.size(), 5u);
  EXPECT_EQ(p.points[0].x, 2);  // the anchor keeps its place
  EXPECT_EQ(p.points[0].y, 1);
  const std::vector<std::tuple<int32_t, int32_t, uint32_t>> rest = {
      {-1, -1, a}, {-1, 0, a}, {0, -1, b}, {-2, 0, b}};
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(std::make_tuple(p.points[k].x, p.points[k].y, p.points[k].pixel), rest[k - 1]) << k;
  }
  EXPECT_TRUE(BuildPicturePoints({2, 1, {bg, bg}}).points.empty());
}

// The search in memory against the one that reads pixel by pixel, on scenes of three
// colours where partial matches abound.
TEST(SceneSearchTest, AgreesWithPointByPointReading) {
  std::mt19937 random(5);
  size_t occurrences = 0;
  auto three = [&] { return 0xFF000000u | (0x404040u * (random() % 3)); };
  for (int round = 0; round < 40; ++round) {
    int32_t w = 5 + static_cast<int32_t>(random() % 7), h = 3 + static_cast<int32_t>(random() % 5);
    platform::Image picture{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (uint32_t& p : picture.pixels) p = three();
    platform::Image scene{37, 23, std::vector<uint32_t>(37 * 23)};
    for (uint32_t& p : scene.pixels) p = three() ^ (random() % 4 == 0 ? 0x030000u : 0);
    PicturePoints points = BuildPicturePoints(picture);
    if (points.points.empty()) continue;
    ImageSearchOptions options;
    options.count = -1;
    options.accuracy = static_cast<int64_t>(random() % 101);
    options.tolerance = random() % 2 ? -1 : 3;
    auto read = [&](platform::Point p) -> std::optional<uint32_t> {
      if (p.x < 0 || p.y < 0 || p.x >= scene.width || p.y >= scene.height) return std::nullopt;
      return scene.At(p.x, p.y);
    };
    std::vector<Occurrence> expected;
    for (const Occurrence& o :
         FindPictureByReads({0, 0, scene.width, scene.height}, read, points, options, kNoStop)) {
      if (o.left >= 0 && o.top >= 0) expected.push_back(o);
    }
    EXPECT_EQ(FindPicture(scene, points, options, {0, 0}, kNoStop), expected) << round;
    occurrences += expected.size();
  }
  EXPECT_GT(occurrences, 20u) << "the scenes must hold occurrences to compare";
}

}  // namespace
}  // namespace kestrix::inspect
