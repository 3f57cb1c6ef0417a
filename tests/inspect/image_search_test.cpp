// findimage against a simulated work window with a frame. The picture is a 9 x 9 blue
// cross with a red centre on white (tests/fixtures/make-search-fixtures.py); the white is
// its background and never compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "inspect_fixture.h"
#include "test_jpeg.h"

namespace kestrix::testing {
namespace {

// The work window 1001 spans 100, 50 to 500, 350, its client area from 4, 24 inside it
// (screen 104, 74). In client coordinates: the cross at 100, 50; a cross at 200, 100 that
// lacks 3 of its 16 blue points (14 of 17 agree: 82 %); a cross at 300, 150 drawn in
// colours 7 off in two channels; the picture of four blocks at 20, 200 (white, red /
// green, blue, the white left out).
constexpr const char* kScenario = R"({
  "screen": {"width": 640, "height": 480, "color": 1},
  "windows": [
    {"handle": 1001, "class": "Ultima Online", "rect": [100, 50, 500, 350],
     "client": [4, 24, 396, 296], "color": 8421504,
     "boxes": [[104, 50, 105, 59, 16711680], [100, 54, 109, 55, 16711680],
               [204, 100, 205, 109, 16711680], [200, 104, 209, 105, 16711680],
               [304, 150, 305, 159, 16252935], [300, 154, 309, 155, 16252935],
               [28, 200, 36, 208, 255], [20, 208, 28, 216, 65280], [28, 208, 36, 216, 16711680]],
     "pixels": [[104, 54, 255], [204, 104, 255], [304, 154, 2040],
                [204, 100, 8421504], [204, 101, 8421504], [200, 104, 8421504]]}]
})";

constexpr const char* kCross = "cross-9x9-red-centre-on-white.bmp";

class ImageSearchTest : public InspectTest {
 protected:
  ImageSearchTest() : InspectTest(kScenario, 1001) {}

  std::string Find(const std::string& rect, const std::string& file, const std::string& rest) {
    return Fn("findimage (" + rect + " (" + file + ") %a " + rest + ")");
  }
};

struct Case {
  const char* rect;
  const char* rest;
  const char* result;
  Rows rows;
};

const Rows kExact = {{"100", "50", "109", "59"}};
const Rows kDamaged = {{"200", "100", "209", "109"}};
const Rows kShifted = {{"300", "150", "309", "159"}};

TEST_F(ImageSearchTest, FindImageCases) {
  const Case cases[] = {
      // one occurrence gives its accuracy, the first in scan order
      {"0 0 391 271", "", "100", kExact},
      // every occurrence of at least 80 %: their number
      {"0 0 391 271", "2 80 -1", "2", {kExact[0], kDamaged[0]}},
      {"0 0 391 271", "2 100 -1", "100", kExact},
      {"150 80 391 271", "", "82", kDamaged},
      {"150 80 391 271", "2 83", "0", {}},
      {"0 0 391 271", "2 80 0", "0", {}},
      // deviation 3 lets channels differ by 7, deviation 2 by 5
      {"0 0 391 271", "2 100 -1 3", "2", {kExact[0], kShifted[0]}},
      {"250 0 391 271", "2 100 -1 2", "0", {}},
      // screen coordinates; read point by point; the window's own coordinates
      {"104 74 500 350", "abs", "100", {{"204", "124", "213", "133"}}},
      {"95 45 115 65", "1", "100", kExact},
      {"0 0 399 299", "1001", "100", kExact},
      {"0 0 399 299", "1001 abs", "100", {{"204", "124", "213", "133"}}},
      // the rectangle cuts 3 points of the horizontal arm off: they never agree
      {"0 0 105 271", "", "82", kExact},
      {"0 0 105 271", "2 83", "0", {}},
      // the picture's top-left corner must lie inside the rectangle
      {"101 0 391 70", "2 0", "0", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.rect, kCross, c.rest), c.result) << c.rect << " / " << c.rest;
    EXPECT_EQ(Array("a"), c.rows) << c.rect << " / " << c.rest;
  }
}

TEST_F(ImageSearchTest, FindOffsetMovesAllFourColumns) {
  runner().FindOffsetX = 5;
  runner().FindOffsetY = 5;
  EXPECT_EQ(Find("0 0 391 271", kCross, ""), "100");
  EXPECT_EQ(Array("a"), (Rows{{"105", "55", "114", "64"}}));
}

TEST_F(ImageSearchTest, PngAndJpegPicturesAreFoundLikeBmp) {
  EXPECT_EQ(Find("0 0 391 271", "cross-9x9-red-centre-on-white.png", ""), "100");
  EXPECT_EQ(Array("a"), kExact);
  // JPEG brings channels back up to 2 off: deviation 1 allows them
  std::string path = ::testing::TempDir() + "/four-blocks-16x16.jpg";
  std::ofstream(path, std::ios::binary) << EncodeJpeg(FourBlocks(), 100);
  EXPECT_EQ(Find("0 0 391 271", path, "2 100 1 1"), "100");
  EXPECT_EQ(Array("a"), (Rows{{"20", "200", "36", "216"}}));
  std::filesystem::remove(path);
}

TEST_F(ImageSearchTest, FailuresGiveTheirCodes) {
  const std::pair<std::string, const char*> cases[] = {
      {"findimage", "-2"},
      {"findimage (0 0 391 271 %a)", "-3"},
      {"findimage (0 0 391 271 (no-such-picture.bmp) %a)", "-4"},
      {"findimage (0 0 391 271 (truncated-claims-16384x16384.bmp) %a)", "-4"},
      {"findimage (0 0 391 271 (png-signature-then-garbage.png) %a)", "-4"},
      {"findimage (0 x 391 271 (" + std::string(kCross) + ") %a)", "-1"},
      {"findimage (0 0 391 271 (" + std::string(kCross) + ") a)", "-1"},
      {"findimage (0 0 9 9 (" + std::string(kCross) + ") %a 4242)", "-6"},
      {"findimage (0 0 391 271 (white-4x4.bmp) %a)", "0"},  // nothing but background
  };
  for (const auto& [call, result] : cases) EXPECT_EQ(Fn(call), result) << call;
}

TEST_F(ImageSearchTest, AnAbsolutePathIsTakenAsItStands) {
  options.SetProgramFolder("/nowhere");
  EXPECT_EQ(Find("0 0 391 271", kCross, ""), "-4");
  EXPECT_EQ(Find("0 0 391 271", std::string(KESTRIX_FIXTURES) + "/" + kCross, ""), "100");
}

}  // namespace
}  // namespace kestrix::testing
