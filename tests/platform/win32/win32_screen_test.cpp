// Capture of the screen and of windows painted with known colours.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

using platform::ColorToBgra;
using platform::Image;
using platform::Point;
using platform::Rect;
using testing::TestWindow;

class Win32Screen : public ::testing::Test {
 protected:
  Win32Desktop desktop;
};

TEST_F(Win32Screen, WindowCaptureShowsThePaintedColoursAlsoWhenCovered) {
  TestWindow window(testing::TestClass(), "Kestrix painted", 100, 100, 300, 200);
  TestWindow cover(testing::OtherClass(), "Kestrix cover", 50, 50, 500, 400);
  Image image;
  ASSERT_TRUE(desktop.CaptureWindow(window.handle(), {0, 0, 20, 20}, image));
  ASSERT_EQ(image.width, 20);
  ASSERT_EQ(image.height, 20);
  EXPECT_EQ(image.At(0, 0), ColorToBgra(testing::kFillColor));
  EXPECT_EQ(image.At(5, 5), ColorToBgra(testing::kBoxColor));
  EXPECT_EQ(image.At(14, 14), ColorToBgra(testing::kBoxColor));
  EXPECT_EQ(image.At(15, 15), ColorToBgra(testing::kFillColor));
}

TEST_F(Win32Screen, WindowCaptureKeepsThePartInsideTheClientArea) {
  TestWindow window(testing::TestClass(), "Kestrix clipped", 100, 100, 300, 200);
  Image image;
  ASSERT_TRUE(desktop.CaptureWindow(window.handle(), {-5, -5, 10, 10}, image));
  EXPECT_EQ(image.width, 10);
  EXPECT_EQ(image.height, 10);
  EXPECT_EQ(image.At(4, 4), ColorToBgra(testing::kFillColor));
  EXPECT_EQ(image.At(5, 5), ColorToBgra(testing::kBoxColor));

  EXPECT_FALSE(desktop.CaptureWindow(window.handle(), {-20, -20, -10, -10}, image));
  EXPECT_TRUE(image.pixels.empty());
  platform::Hwnd gone = window.handle();
  window.Destroy();
  EXPECT_FALSE(desktop.CaptureWindow(gone, {0, 0, 10, 10}, image));
  EXPECT_TRUE(image.pixels.empty());
}

// The whole window with its frame: the client area lies in it at its offset from the
// window's corner. Under Wine, which prints no frames, it is copied from the screen, where
// it appears once the X server has drawn it.
TEST_F(Win32Screen, WindowFrameCaptureHoldsTheClientAreaAtItsPlace) {
  TestWindow window(testing::TestClass(), "Kestrix framed", 100, 100, 300, 200);
  RECT frame;
  ASSERT_TRUE(::GetWindowRect(window.hwnd(), &frame));
  POINT client{0, 0};
  ASSERT_TRUE(::ClientToScreen(window.hwnd(), &client));
  const int32_t dx = client.x - frame.left, dy = client.y - frame.top;
  ASSERT_GT(dy, 0);  // the caption

  Image image;
  EXPECT_TRUE(testing::PumpUntil([&] {
    return desktop.CaptureWindowFrame(window.handle(), {0, 0, 300, 200}, image) &&
           image.At(dx, dy) == ColorToBgra(testing::kFillColor);
  }));
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 200);
  EXPECT_EQ(image.At(dx, dy), ColorToBgra(testing::kFillColor));
  EXPECT_EQ(image.At(dx + 5, dy + 5), ColorToBgra(testing::kBoxColor));
  EXPECT_NE(image.At(dx, dy - 1), ColorToBgra(testing::kFillColor));  // the frame

  // Clipped to the window rectangle.
  ASSERT_TRUE(desktop.CaptureWindowFrame(window.handle(), {dx + 4, dy + 4, 1000, 1000}, image));
  EXPECT_EQ(image.width, 300 - dx - 4);
  EXPECT_EQ(image.At(0, 0), ColorToBgra(testing::kFillColor));
  EXPECT_EQ(image.At(1, 1), ColorToBgra(testing::kBoxColor));
  EXPECT_FALSE(desktop.CaptureWindowFrame(window.handle(), {300, 0, 310, 10}, image));
  EXPECT_TRUE(image.pixels.empty());
  platform::Hwnd gone = window.handle();
  window.Destroy();
  EXPECT_FALSE(desktop.CaptureWindowFrame(gone, {0, 0, 10, 10}, image));
}

// A hidden window that draws nothing when asked to print itself has no picture to give:
// the capture fails rather than answering the canvas's unpainted pixels.
TEST_F(Win32Screen, AWindowThatPaintsNothingIsNotCaptured) {
  TestWindow registered(testing::OtherClass(), "Kestrix registers the class", 0, 0, 50, 50);
  HWND blank =
      ::CreateWindowExA(0, testing::OtherClass().c_str(), "Kestrix blank", WS_OVERLAPPEDWINDOW, 100,
                        100, 200, 150, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(blank, nullptr);
  Image image;
  EXPECT_FALSE(desktop.CaptureWindow(FromHwnd(blank), {0, 0, 20, 20}, image));
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_FALSE(desktop.CaptureWindowFrame(FromHwnd(blank), {0, 0, 20, 20}, image));
  EXPECT_TRUE(image.pixels.empty());
  ::DestroyWindow(blank);
}

// The screen shows the window once the X server has drawn it: polled, not slept for.
TEST_F(Win32Screen, ScreenCaptureAndPixelShowTheWindowOnTop) {
  TestWindow window(testing::TestClass(), "Kestrix on screen", 100, 100, 300, 200);
  ::SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Point origin{0, 0};
  ASSERT_TRUE(desktop.ClientToScreen(window.handle(), origin));
  Point box{origin.x + 6, origin.y + 6};
  EXPECT_TRUE(testing::PumpUntil([&] { return desktop.ScreenPixel(box) == testing::kBoxColor; }));
  EXPECT_EQ(desktop.ScreenPixel({origin.x + 20, origin.y + 20}), testing::kFillColor);

  Image image;
  ASSERT_TRUE(desktop.CaptureScreen({origin.x, origin.y, origin.x + 20, origin.y + 20}, image));
  ASSERT_EQ(image.width, 20);
  EXPECT_EQ(image.At(0, 0), ColorToBgra(testing::kFillColor));
  EXPECT_EQ(image.At(10, 10), ColorToBgra(testing::kBoxColor));
}

TEST_F(Win32Screen, ScreenCaptureOutsideTheScreenFails) {
  Rect screen = desktop.ScreenRect();
  ASSERT_GT(screen.Width(), 0);
  Image image;
  EXPECT_FALSE(desktop.CaptureScreen({screen.right, 0, screen.right + 10, 10}, image));
  EXPECT_TRUE(image.pixels.empty());
  ASSERT_TRUE(desktop.CaptureScreen({screen.right - 4, 0, screen.right + 10, 3}, image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(desktop.ScreenPixel({screen.right + 5, 5}), std::nullopt);
}

}  // namespace
}  // namespace kestrix::win32
