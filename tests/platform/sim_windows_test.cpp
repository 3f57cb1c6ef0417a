// Windows of the simulated desktop: lookup, z-order, visibility, geometry, foreground.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::Hwnd;
using platform::Point;
using platform::Rect;
using testing::Load;

// Top of the z-order first: a notepad over the client's top-left corner, the client's
// child control (listed above its parent so that it is drawn and found first), the
// client, and a hidden window covering the whole area with a visible child (also listed
// above it).
const char* kDesk = R"({
  "foreground": 2001,
  "windows": [
    {"handle": 2001, "class": "Notepad", "title": "notes", "pid": 7, "rect": [50, 40, 250, 250]},
    {"handle": 1002, "class": "Button", "title": "OK", "pid": 4242, "parent": 1001,
     "rect": [200, 200, 300, 300]},
    {"handle": 1001, "class": "Ultima Online", "title": "Ultima Online - Hero", "pid": 4242,
     "owner": 2001, "rect": [100, 50, 900, 650], "client": [8, 30, 792, 612]},
    {"handle": 3002, "class": "GhostChild", "parent": 3001, "rect": [0, 0, 10, 10]},
    {"handle": 3001, "class": "Ghost", "title": "", "visible": false, "rect": [0, 0, 1000, 1000]}
  ]})";

// The tests move, hide and close windows, so each one starts from a new desktop with the z-order
// and foreground given above.
class SimWindowsTest : public ::testing::Test {
 protected:
  SimDesktop d{Load(kDesk)};
};

TEST_F(SimWindowsTest, TopLevelWindowsInZOrderWithoutChildren) {
  // Window 1001 has an owner but no parent and so still counts as top-level. Hidden windows are
  // listed too; only 1002 and 3002 drop out, as children.
  EXPECT_EQ(d.TopLevelWindows(), (std::vector<Hwnd>{2001, 1001, 3001}));
}

TEST_F(SimWindowsTest, FindWindowByClassAndTitle) {
  using Opt = std::optional<std::string>;
  // An absent class or title matches anything. When both are given, one window must match both, so
  // the client's class with the notepad's title finds nothing.
  struct Case {
    Opt className, title;
    Hwnd expected;
  };
  const Case cases[] = {
      {"Ultima Online", std::nullopt, 1001},
      {"ULTIMA online", std::nullopt, 1001},  // class names ignore case
      {std::nullopt, "ultima online - hero", 1001},
      {"Ultima Online", "Ultima Online - Hero", 1001},
      {"Ultima Online", "notes", 0},
      {"Ultima", std::nullopt, 0},         // no partial match
      {std::nullopt, std::nullopt, 2001},  // anything: the top of the z-order
      {"Ghost", std::nullopt, 3001},       // hidden windows are found too
      {"Button", std::nullopt, 0},         // children are not top-level windows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.FindWindow(c.className, c.title), c.expected)
        << c.className.value_or("*") << " / " << c.title.value_or("*");
  }
}

TEST_F(SimWindowsTest, WindowFromPointTakesTheTopmostShownWindow) {
  struct Case {
    Point p;
    Hwnd expected;
  };
  // The notepad ends before x = 250, so at x = 260 the client below is hit. The client covers x
  // 100 to 899 and y 50 to 649. Hidden window 3001 covers the points (900, 100) and (5, 5) as
  // well, yet both give 0.
  const Case cases[] = {
      {{120, 60}, 2001},                       // notepad over the client
      {{260, 60}, 1001},  {{260, 260}, 1002},  // the child control over its parent
      {{899, 649}, 1001},                      // last pixel of the client window
      {{900, 100}, 0},  // right edge is exclusive; the hidden window is not hit
      {{5, 5}, 0},      // a visible child of a hidden window is not shown
      {{-1, -1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.WindowFromPoint(c.p), c.expected) << c.p.x << "," << c.p.y;
  }
}

TEST_F(SimWindowsTest, PropertiesOfWindowsAndOfMissingOnes) {
  EXPECT_EQ(d.WindowClass(1001), "Ultima Online");
  EXPECT_EQ(d.WindowText(1001), "Ultima Online - Hero");
  EXPECT_EQ(d.WindowProcessId(1001), 4242u);
  EXPECT_EQ(d.Owner(1001), 2001u);
  EXPECT_EQ(d.Parent(1002), 1001u);
  EXPECT_TRUE(d.IsWindow(1002));
  EXPECT_FALSE(d.IsWindowVisible(3001));
  // Window 3002 is not marked hidden itself; visibility also depends on the parent.
  EXPECT_FALSE(d.IsWindowVisible(3002)) << "its parent is hidden";
  // Handle 0 and an unused handle must behave alike: queries give empty or zero results, and calls
  // that report success return false.
  for (Hwnd missing : {Hwnd{0}, Hwnd{999}}) {
    // Filled with distinct values so that a failed call writing into it would be noticed.
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(d.IsWindow(missing));
    EXPECT_EQ(d.WindowClass(missing), "");
    EXPECT_EQ(d.WindowProcessId(missing), 0u);
    EXPECT_FALSE(d.GetWindowRect(missing, r));
    EXPECT_EQ(r, (Rect{1, 2, 3, 4})) << "left alone on failure";
    EXPECT_FALSE(d.SetWindowText(missing, "x"));
  }
  EXPECT_TRUE(d.SetWindowText(1001, "Ultima Online - Other"));
  EXPECT_EQ(d.WindowText(1001), "Ultima Online - Other");
}

TEST_F(SimWindowsTest, ClientAndScreenCoordinates) {
  Rect r;
  ASSERT_TRUE(d.GetWindowRect(1001, r));
  EXPECT_EQ(r, (Rect{100, 50, 900, 650}));
  ASSERT_TRUE(d.GetClientRect(1001, r));
  // The client rectangle always starts at (0, 0); only its size comes from the scenario: 792 - 8 =
  // 784 wide and 612 - 30 = 582 high.
  EXPECT_EQ(r, (Rect{0, 0, 784, 582}));
  Point p{10, 20};
  // The client area starts on screen at (100 + 8, 50 + 30) = (108, 80), which is added to the
  // point: (10, 20) becomes (118, 100). The reverse call subtracts it again.
  ASSERT_TRUE(d.ClientToScreen(1001, p));
  EXPECT_EQ(p, (Point{118, 100}));
  ASSERT_TRUE(d.ScreenToClient(1001, p));
  EXPECT_EQ(p, (Point{10, 20}));
  // A point left of and above the client area gives negative coordinates; it is neither clamped
  // nor refused.
  Point far{0, 0};
  ASSERT_TRUE(d.ScreenToClient(1001, far));
  EXPECT_EQ(far, (Point{-108, -80}));
  Point untouched{3, 4};
  EXPECT_FALSE(d.ClientToScreen(999, untouched));
  EXPECT_EQ(untouched, (Point{3, 4}));
}

TEST_F(SimWindowsTest, ForegroundRaisesTheWindowWithItsChildren) {
  EXPECT_EQ(d.GetForegroundWindow(), 2001u);
  ASSERT_TRUE(d.SetForegroundWindow(1001));
  EXPECT_EQ(d.GetForegroundWindow(), 1001u);
  // Only the activated window moves to the top; the others keep their order among themselves.
  EXPECT_EQ(d.TopLevelWindows(), (std::vector<Hwnd>{1001, 2001, 3001}));
  EXPECT_EQ(d.WindowFromPoint({120, 60}), 1001u) << "now over the notepad";
  EXPECT_EQ(d.WindowFromPoint({260, 260}), 1002u) << "the child came along";

  // Puts the notepad in front again, so that activating the child below has a visible effect.
  ASSERT_TRUE(d.SetForegroundWindow(2001));
  // The foreground goes to the parent 1001, never to the child that was named in the call.
  ASSERT_TRUE(d.SetForegroundWindow(1002));
  EXPECT_EQ(d.GetForegroundWindow(), 1001u) << "a child activates its top-level window";
  EXPECT_FALSE(d.SetForegroundWindow(999));
  EXPECT_EQ(d.GetForegroundWindow(), 1001u);
}

TEST_F(SimWindowsTest, ShowWindowHidesMinimisesAndRestores) {
  namespace sw = platform::sw;
  // The notepad is in the foreground at this point, so minimising it has to hand the foreground to
  // the next window, the client.
  ASSERT_TRUE(d.ShowWindow(2001, sw::kMinimize));
  EXPECT_TRUE(d.IsWindowVisible(2001)) << "a minimised window is still visible";
  EXPECT_TRUE(d.IsMinimized(2001));
  EXPECT_EQ(d.WindowFromPoint({120, 60}), 1001u) << "but no longer on the screen";
  EXPECT_EQ(d.GetForegroundWindow(), 1001u) << "the foreground passed on";

  ASSERT_TRUE(d.ShowWindow(2001, sw::kRestore));
  EXPECT_FALSE(d.IsMinimized(2001));
  EXPECT_EQ(d.WindowFromPoint({120, 60}), 2001u);

  // The whole subtree appears at once. At (5, 5) the child is hit rather than 3001, since it
  // stands above its parent in the z-order.
  ASSERT_TRUE(d.ShowWindow(3001, sw::kShow));
  EXPECT_TRUE(d.IsWindowVisible(3002)) << "the child shows with its parent";
  EXPECT_EQ(d.WindowFromPoint({5, 5}), 3002u);
  ASSERT_TRUE(d.ShowWindow(3001, sw::kHide));
  EXPECT_FALSE(d.IsWindowVisible(3001));

  EXPECT_FALSE(d.ShowWindow(999, sw::kShow));
  // The window exists, so the refusal is due to the command value alone.
  EXPECT_FALSE(d.ShowWindow(2001, 12)) << "no such command";
}

TEST_F(SimWindowsTest, ClosingAWindowTakesItsChildrenAndPassesTheForeground) {
  // Needed because the notepad is the foreground window at the start: without this step the check
  // for 2001 after closing would hold even if nothing had been passed on.
  ASSERT_TRUE(d.SetForegroundWindow(1001));
  ASSERT_TRUE(d.CloseWindow(1001));
  EXPECT_FALSE(d.IsWindow(1001));
  // The child was never closed by name; it goes with its parent.
  EXPECT_FALSE(d.IsWindow(1002));
  EXPECT_EQ(d.GetForegroundWindow(), 2001u);
  // The handle is dead after the first close, so closing it again fails.
  EXPECT_FALSE(d.CloseWindow(1001));
}

TEST_F(SimWindowsTest, AddedWindowOpensOnTop) {
  // No parent is set at first, so the window is added as a top-level one. Its rectangle covers all
  // the others, and the hit at (260, 260), earlier the child control, shows that it went in above
  // them.
  ScenarioWindow w;
  w.handle = 4001;
  w.rect = {0, 0, 2000, 2000};
  w.client = {0, 0, 2000, 2000};
  ASSERT_TRUE(d.AddWindow(w));
  EXPECT_EQ(d.WindowFromPoint({260, 260}), 4001u);
  EXPECT_FALSE(d.AddWindow(w)) << "handle taken";
  // A fresh handle is needed here; with 4001 the call would fail for the taken handle and say
  // nothing about the missing parent.
  w.handle = 4002;
  w.parent = 999;
  EXPECT_FALSE(d.AddWindow(w)) << "no such parent";
}

}  // namespace
}  // namespace kestrix::sim
