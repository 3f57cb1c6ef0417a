// Screen capture composed from the scenario's windows.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::Hwnd;
using platform::Image;
using platform::Point;
using platform::Rect;
using testing::Load;

// Script colours (red in the low byte).
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
// The scenario writes the same colours in decimal: 65535 is yellow, 8421504 grey, 8388608 navy and
// 16744703 pink.
constexpr uint32_t kYellow = 0x00FFFF, kGrey = 0x808080, kNavy = 0x800000, kPink = 0xFF80FF;

// A 40x30 red screen. Window 2 (bottom): green, client area at screen (7, 8), 16x10, with
// the 3x2 picture at its corner, a yellow pixel over the picture, a blue box, and a navy
// box that runs past the client area. Window 1 (top): grey, covering the right part.
const char* kDesk = R"({
  "screen": {"width": 40, "height": 30, "color": 255},
  "windows": [
    {"handle": 1, "rect": [20, 0, 40, 10], "color": 8421504},
    {"handle": 2, "rect": [5, 5, 25, 20], "client": [2, 3, 18, 13], "color": 65280,
     "picture": "primaries-over-greys-3x2-24bit.bmp",
     "pixels": [[1, 0, 65535], [15, 9, 16744703], [16, 9, 16744703]],
     "boxes": [[4, 4, 8, 6, 16711680], [14, 8, 40, 40, 8388608]]}
  ]})";

// Each test gets its own desktop, so hiding a window or painting a pixel in one test does not
// affect the next.
class SimScreenTest : public ::testing::Test {
 protected:
  SimDesktop d{Load(kDesk)};
};

TEST_F(SimScreenTest, PixelsComposeFillPictureBoxesAndPixelsBottomToTop) {
  struct Case {
    Point p;
    uint32_t color;
    const char* what;
  };
  // Points are screen coordinates; adding (7, 8) to a client position gives them. The blue box [4,
  // 4, 8, 6] thus covers x 11 to 14 and y 12 to 13. The navy box starts at (21, 16) and is cut
  // where the client area ends, before x 23 and y 18. Of the two pink pixels, the one at client x
  // 16 lies just outside the 16-pixel width and must not appear.
  const Case cases[] = {
      {{0, 0}, kRed, "screen fill"},
      {{5, 5}, kGreen, "window frame"},
      {{7, 8}, kRed, "picture, top-left pixel"},
      {{8, 8}, kYellow, "pixel drawn over the picture"},
      {{9, 8}, kBlue, "picture"},
      {{7, 9}, kWhite, "picture, bottom row"},
      {{10, 8}, kGreen, "client fill beside the picture"},
      {{11, 12}, kBlue, "box, top-left corner"},
      {{14, 13}, kBlue, "box, last pixel"},
      {{15, 13}, kGreen, "box right is exclusive"},
      {{14, 14}, kGreen, "box bottom is exclusive"},
      {{21, 16}, kNavy, "box clipped at the client area"},
      {{22, 17}, kPink, "last pixel of the client area"},
      {{23, 17}, kGreen, "box and pixel do not spill into the frame"},
      {{22, 7}, kGrey, "upper window covers the lower"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.ScreenPixel(c.p), std::optional<uint32_t>(c.color)) << c.what;
  }
  // Columns run from 0 to 39, so x = 40 is already off the screen and yields no colour at all.
  EXPECT_EQ(d.ScreenPixel({40, 0}), std::nullopt);
  EXPECT_EQ(d.ScreenPixel({0, -1}), std::nullopt);
}

TEST_F(SimScreenTest, CaptureClipsToTheScreen) {
  Image img;
  // The part at negative coordinates is dropped, leaving 10 by 12 rather than 15 by 17. As the cut
  // image begins at the screen's origin, its coordinates equal screen coordinates in the checks
  // below.
  ASSERT_TRUE(d.CaptureScreen({-5, -5, 10, 12}, img));
  EXPECT_EQ(img.width, 10);
  EXPECT_EQ(img.height, 12);
  EXPECT_EQ(img.At(7, 8), platform::ColorToBgra(kRed)) << "image starts at screen 0,0";
  EXPECT_EQ(img.At(8, 8), platform::ColorToBgra(kYellow));
  EXPECT_EQ(img.At(9, 11), platform::ColorToBgra(kGreen));

  // Puts a stale pixel into the image so that the failed capture can be seen to clear it. The
  // rectangle starts at x = 40, wholly outside the screen.
  img.width = 1;
  img.pixels.assign(1, 0);
  EXPECT_FALSE(d.CaptureScreen({40, 0, 50, 10}, img));
  EXPECT_EQ(img.width, 0);
  EXPECT_TRUE(img.pixels.empty()) << "a failed capture leaves no pixels";
  EXPECT_FALSE(d.CaptureScreen({3, 3, 3, 9}, img)) << "empty rectangle";
}

TEST_F(SimScreenTest, CaptureWindowShowsTheClientAreaEvenWhenCovered) {
  Image img;
  // The rectangle is in client coordinates and the image holds the window's own content. Client
  // (14, 0) is screen (21, 8), where window 1 lies on top, so the image shows green and the screen
  // grey.
  ASSERT_TRUE(d.CaptureWindow(2, {0, 0, 16, 10}, img));
  ASSERT_EQ(img.width, 16);
  ASSERT_EQ(img.height, 10);
  EXPECT_EQ(img.At(0, 0), platform::ColorToBgra(kRed));
  EXPECT_EQ(img.At(14, 0), platform::ColorToBgra(kGreen)) << "grey on the screen";
  EXPECT_EQ(d.ScreenPixel({21, 8}), std::optional<uint32_t>(kGrey));

  // Columns 1 to 15 remain after clipping, hence a width of 15. Image (0, 0) is then client (1,
  // 0), the yellow pixel.
  ASSERT_TRUE(d.CaptureWindow(2, {1, 0, 100, 100}, img)) << "clipped to the client area";
  EXPECT_EQ(img.width, 15);
  EXPECT_EQ(img.height, 10);
  EXPECT_EQ(img.At(0, 0), platform::ColorToBgra(kYellow));

  // The client area is 16 wide, so a rectangle starting at column 16 has nothing left after
  // clipping.
  EXPECT_FALSE(d.CaptureWindow(2, {16, 0, 20, 5}, img));
  EXPECT_FALSE(d.CaptureWindow(99, {0, 0, 5, 5}, img));
}

TEST_F(SimScreenTest, CaptureWindowFrameShowsTheWholeWindowEvenWhenCovered) {
  Image img;
  // Coordinates here count from the window's corner, with the client area starting at (2, 3).
  // Frame (16, 3) is therefore client (14, 0), and frame (16, 11) is client (14, 8), the corner of
  // the navy box.
  ASSERT_TRUE(d.CaptureWindowFrame(2, {0, 0, 20, 15}, img));
  ASSERT_EQ(img.width, 20);
  ASSERT_EQ(img.height, 15);
  EXPECT_EQ(img.At(0, 0), platform::ColorToBgra(kGreen)) << "frame";
  EXPECT_EQ(img.At(2, 3), platform::ColorToBgra(kRed)) << "the picture at the client's corner";
  EXPECT_EQ(img.At(16, 3), platform::ColorToBgra(kGreen)) << "grey on the screen";
  EXPECT_EQ(img.At(16, 11), platform::ColorToBgra(kNavy)) << "box inside the client area";
  EXPECT_EQ(img.At(19, 14), platform::ColorToBgra(kGreen)) << "box clipped to the client area";

  // The window is 20 by 15: columns 18 and 19 remain, and the rows above 0 are dropped.
  ASSERT_TRUE(d.CaptureWindowFrame(2, {18, -5, 100, 100}, img)) << "clipped to the window";
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.height, 15);

  EXPECT_FALSE(d.CaptureWindowFrame(2, {20, 0, 25, 5}, img));
  EXPECT_FALSE(d.CaptureWindowFrame(99, {0, 0, 5, 5}, img));
  EXPECT_TRUE(img.pixels.empty());
}

TEST_F(SimScreenTest, HiddenAndMinimisedWindowsAreNotPainted) {
  ASSERT_TRUE(d.ShowWindow(1, platform::sw::kHide));
  // Row 7 is above window 2's client area, which starts at row 8, so hiding window 1 reveals the
  // green frame. Minimising window 2 then leaves the red screen fill.
  EXPECT_EQ(d.ScreenPixel({22, 7}), std::optional<uint32_t>(kGreen));
  ASSERT_TRUE(d.ShowWindow(2, platform::sw::kMinimize));
  EXPECT_EQ(d.ScreenPixel({22, 7}), std::optional<uint32_t>(kRed));
  Image img;
  EXPECT_TRUE(d.CaptureWindow(2, {0, 0, 1, 1}, img)) << "the window itself can still be captured";
  EXPECT_EQ(img.At(0, 0), platform::ColorToBgra(kRed));
}

TEST_F(SimScreenTest, PaintedPixelAppearsOverTheContent) {
  // The position is in client coordinates: (0, 0) lands on screen (7, 8), where the picture was
  // red before.
  ASSERT_TRUE(d.SetWindowPixel(2, {0, 0}, kWhite));
  EXPECT_EQ(d.ScreenPixel({7, 8}), std::optional<uint32_t>(kWhite));
  EXPECT_FALSE(d.SetWindowPixel(99, {0, 0}, kWhite));
}

// A client area that reaches past its window (as in hand-written scenarios) is cut at the
// window's edge on the screen.
TEST(SimScreenClipTest, ClientAreaIsClippedToItsWindow) {
  // The client area would reach down to row 14, but the window ends before row 10. So the box
  // shows at row 9, and row 10 is already the screen fill.
  SimDesktop d{Load(R"({"screen": {"width": 20, "height": 20, "color": 255},
                        "windows": [{"handle": 1, "rect": [0, 0, 10, 10], "client": [2, 2, 8, 15],
                                     "color": 65280, "boxes": [[0, 0, 6, 13, 16711680]]}]})")};
  EXPECT_EQ(d.ScreenPixel({3, 9}), std::optional<uint32_t>(kBlue));
  EXPECT_EQ(d.ScreenPixel({3, 10}), std::optional<uint32_t>(kRed));
}

}  // namespace
}  // namespace kestrix::sim
