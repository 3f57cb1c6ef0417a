// Capture of a window painted with known colours, of the screen and of one pixel.

#include <gtest/gtest.h>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::Image;
using platform::Rect;

constexpr uint32_t kRedBgra = 0xFFFF0000, kGreenBgra = 0xFF00FF00, kBlueBgra = 0xFF0000FF;

class X11ScreenTest : public X11Fixture {
 protected:
  // Red left half, green right half, a blue square at (5, 5) in the red.
  Window PaintedWindow() {
    Window window = client_->Create({.x = 100, .y = 50, .width = 40, .height = 20});
    client_->Fill(window, 0, 0, 20, 20, 0xFF0000);
    client_->Fill(window, 20, 0, 20, 20, 0x00FF00);
    client_->Fill(window, 5, 5, 2, 2, 0x0000FF);
    return window;
  }
};

TEST_F(X11ScreenTest, WindowCaptureReadsItsPixelsInClientCoordinates) {
  Window window = PaintedWindow();
  Image image;
  ASSERT_TRUE(desktop_->CaptureWindow(window, {0, 0, 40, 20}, image));
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 20);
  EXPECT_EQ(image.At(0, 0), kRedBgra);
  EXPECT_EQ(image.At(5, 5), kBlueBgra);
  EXPECT_EQ(image.At(19, 19), kRedBgra);
  EXPECT_EQ(image.At(20, 0), kGreenBgra);
  EXPECT_EQ(image.At(39, 19), kGreenBgra);

  // A rectangle reaching past the client area is clipped to it.
  ASSERT_TRUE(desktop_->CaptureWindow(window, {15, 5, 100, 100}, image));
  EXPECT_EQ(image.width, 25);
  EXPECT_EQ(image.height, 15);
  EXPECT_EQ(image.At(5, 0), kGreenBgra);

  Image untouched;
  EXPECT_FALSE(desktop_->CaptureWindow(window, {50, 50, 60, 60}, untouched));
  EXPECT_TRUE(untouched.pixels.empty());
  ASSERT_TRUE(desktop_->ShowWindow(window, platform::sw::kHide));
  EXPECT_FALSE(desktop_->CaptureWindow(window, {0, 0, 10, 10}, untouched)) << "not shown";
  EXPECT_TRUE(untouched.pixels.empty());
}

// Once captured, a window is drawn off-screen by the server (Composite), so later captures
// read its own pixels under another window.
TEST_F(X11ScreenTest, ACoveredWindowIsCapturedWithItsOwnPixels) {
  Window window = PaintedWindow();
  Image image;
  ASSERT_TRUE(desktop_->CaptureWindow(window, {0, 0, 40, 20}, image));
  Window cover = client_->Create({.x = 90, .y = 40, .width = 100, .height = 100});
  client_->Fill(cover, 0, 0, 100, 100, 0xFFFFFF);
  EXPECT_EQ(desktop_->ScreenPixel({105, 55}), 0xFFFFFFu) << "the screen shows the cover";
  ASSERT_TRUE(desktop_->CaptureWindow(window, {0, 0, 40, 20}, image));
  EXPECT_EQ(image.At(0, 0), kRedBgra);
  EXPECT_EQ(image.At(5, 5), kBlueBgra);
  EXPECT_EQ(image.At(39, 19), kGreenBgra);
  // Painting while covered shows in the next capture.
  client_->Fill(window, 0, 0, 1, 1, 0x00FF00);
  ASSERT_TRUE(desktop_->CaptureWindow(window, {0, 0, 40, 20}, image));
  EXPECT_EQ(image.At(0, 0), kGreenBgra);
}

TEST_F(X11ScreenTest, ScreenCaptureAndOnePixelSeeTheWindowWhereItIs) {
  PaintedWindow();
  EXPECT_EQ(desktop_->ScreenRect(), (Rect{0, 0, 640, 480}));
  Image image;
  ASSERT_TRUE(desktop_->CaptureScreen({99, 50, 141, 52}, image));
  ASSERT_EQ(image.width, 42);
  EXPECT_EQ(image.At(0, 0), 0xFF000000u) << "the black root window left of it";
  EXPECT_EQ(image.At(1, 0), kRedBgra);
  EXPECT_EQ(image.At(40, 1), kGreenBgra);
  EXPECT_EQ(image.At(41, 1), 0xFF000000u);

  EXPECT_EQ(desktop_->ScreenPixel({105, 55}), 0xFF0000u) << "blue as a script colour";
  EXPECT_EQ(desktop_->ScreenPixel({100, 50}), 0x0000FFu) << "red as a script colour";
  EXPECT_EQ(desktop_->ScreenPixel({640, 0}), std::nullopt);

  // Clipped to the screen; nothing of it on the screen is a failure.
  ASSERT_TRUE(desktop_->CaptureScreen({630, 470, 700, 500}, image));
  EXPECT_EQ(image.width, 10);
  EXPECT_EQ(image.height, 10);
  Image untouched;
  EXPECT_FALSE(desktop_->CaptureScreen({700, 0, 710, 10}, untouched));
  EXPECT_TRUE(untouched.pixels.empty());
}

}  // namespace
}  // namespace kestrix::x11::testing
