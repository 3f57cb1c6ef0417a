// The desktop under an EWMH window manager (openbox on a server of its own): clients in
// frames, the manager's stacking list, activation and placement through the manager.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::Hwnd;
using platform::Rect;

// Each test starts its own Xvfb and openbox, since a manager on the shared server would reframe
// and restack the windows of tests that expect none.
class X11WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>();
    if (!server_->ok()) GTEST_SKIP() << "no X server for this test: " << server_->failure();
    wm_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{"openbox", "--sm-disable"},
                                              server_->display());
    if (!wm_->started()) GTEST_SKIP() << "openbox is not installed";
    client_ = std::make_unique<TestClient>(server_->display());
    ASSERT_NE(client_->display(), nullptr);
    // The manager must be running before the desktop opens and the first window is mapped, or the
    // tests would meet unframed windows.
    ASSERT_TRUE(AwaitWindowManager(*client_)) << "openbox did not start";
    std::string error;
    desktop_ =
        X11Desktop::Open({.displayName = server_->display()}, noProcesses_, SystemClock(), error);
    ASSERT_NE(desktop_, nullptr) << error;
  }
  // Runs after a skipped SetUp too, where resetting a null pointer does nothing. The two X
  // connections close first, then the manager ends, and the server goes last.
  void TearDown() override {
    desktop_.reset();
    client_.reset();
    wm_.reset();
    server_.reset();
  }

  // Position in the desktop's list, where a smaller index is nearer the top. A window that is not
  // listed gives the list's size.
  size_t IndexOf(Window window) {
    std::vector<Hwnd> list = desktop_->TopLevelWindows();
    return static_cast<size_t>(std::find(list.begin(), list.end(), window) - list.begin());
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<BackgroundProgram> wm_;
  std::unique_ptr<TestClient> client_;
  std::unique_ptr<X11Desktop> desktop_;
  NoProcessServices noProcesses_;
};

TEST_F(X11WindowManagerTest, ClientsAreListedInTheManagersOrderWithTheirFrames) {
  Window a = client_->Create({.title = "a"});
  Window b = client_->Create({.title = "b"});
  ASSERT_TRUE(Eventually([&] { return IndexOf(b) < IndexOf(a) && IndexOf(a) < 100; }));
  EXPECT_EQ(desktop_->Parent(a), 0u) << "the frame is not the client's parent";

  Rect window, client;
  // Framing happens in the manager's own process, some time after the map, so the check is
  // repeated until the frame's top edge lies above the client area's origin.
  ASSERT_TRUE(Eventually([&] {
    platform::Point origin{0, 0};
    return desktop_->GetWindowRect(a, window) && desktop_->ClientToScreen(a, origin) &&
           window.top < origin.y;
  })) << "the rectangle includes the title bar";
  ASSERT_TRUE(desktop_->GetClientRect(a, client));
  EXPECT_EQ(client, (Rect{0, 0, 120, 80}));
  EXPECT_GT(window.Height(), client.Height());
}

TEST_F(X11WindowManagerTest, ActivationPlacementAndMinimisingGoThroughTheManager) {
  Window a = client_->Create({.title = "a"});
  Window b = client_->Create({.title = "b"});
  // The manager carries out each activation on its own time, so the test waits for a to be in
  // front before asking for b. Otherwise a late answer could blur the two.
  ASSERT_TRUE(desktop_->SetForegroundWindow(a));
  ASSERT_TRUE(Eventually([&] { return desktop_->GetForegroundWindow() == a; }));
  ASSERT_TRUE(desktop_->SetForegroundWindow(b));
  ASSERT_TRUE(Eventually([&] { return desktop_->GetForegroundWindow() == b; }));

  // Position and size are those of the whole frame: 100 + 300 gives the right edge 400, and 120 +
  // 200 the bottom edge 320.
  ASSERT_TRUE(desktop_->SetWindowPos(a, platform::swp::kTop, 100, 120, 300, 200, 0));
  Rect rect;
  EXPECT_TRUE(Eventually([&] {
    return desktop_->GetWindowRect(a, rect) && rect == Rect{100, 120, 400, 320};
  })) << rect.left
      << "," << rect.top << " " << rect.Width() << "x" << rect.Height();

  ASSERT_TRUE(desktop_->ShowWindow(a, platform::sw::kMinimize));
  // Minimised: off the screen, still a shown window (once the manager has said so).
  EXPECT_TRUE(Eventually([&] {
    // The point (200, 200) lies inside the rectangle 100..400 by 120..320 set above, so a would be
    // hit there if it were still on the screen.
    return desktop_->WindowFromPoint({200, 200}) != a && desktop_->IsWindowVisible(a);
  }));
  ASSERT_TRUE(desktop_->ShowWindow(a, platform::sw::kRestore));
  EXPECT_TRUE(Eventually([&] { return desktop_->WindowFromPoint({200, 200}) == a; }));
}

}  // namespace
}  // namespace kestrix::x11::testing
