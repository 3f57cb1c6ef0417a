// Windows, messages and system input of the Win32 desktop, against windows of this test.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

using platform::Hwnd;
using platform::Point;
using platform::Rect;
using testing::Received;
using testing::TestWindow;

// Drives one Win32Desktop per test against real windows created in the same process. What the
// desktop reports is compared with the window's own handle, with the messages its procedure
// recorded or with direct Win32 calls. The windows belong to the test's thread, so posted messages
// show up only after that thread has pumped its queue, while sent ones answer at once. Effects
// that depend on the rest of the system, such as the foreground, the cursor and key state, are
// polled until they appear.
class Win32Windows : public ::testing::Test {
 protected:
  Win32Desktop desktop;
};

// Gives the position in a list ordered from the top of the z-order down, so a smaller index means
// a higher window. An absent window gives -1, which sorts before every real index, so presence has
// to be checked apart from order.
ptrdiff_t ZIndex(const std::vector<Hwnd>& list, Hwnd hwnd) {
  auto it = std::find(list.begin(), list.end(), hwnd);
  return it == list.end() ? -1 : it - list.begin();
}

TEST_F(Win32Windows, FindsWindowsByClassAndTitle) {
  // Creation order matters: each new window opens above the earlier ones, which is what makes
  // second the higher of the two TestClass windows below.
  TestWindow first(testing::TestClass(), "Kestrix first", 100, 100, 300, 200);
  TestWindow second(testing::TestClass(), "Kestrix second", 150, 150, 300, 200);
  TestWindow other(testing::OtherClass(), "Kestrix other", 200, 200, 300, 200);
  EXPECT_EQ(desktop.FindWindow(testing::TestClass(), std::string("Kestrix first")), first.handle());
  EXPECT_EQ(desktop.FindWindow(std::nullopt, std::string("Kestrix second")), second.handle());
  EXPECT_EQ(desktop.FindWindow(testing::OtherClass(), std::nullopt), other.handle());
  // Of two windows of one class, the one higher in the z-order.
  EXPECT_EQ(desktop.FindWindow(testing::TestClass(), std::nullopt), second.handle());
  // Class and title must match on the same window. Both exist here, but on different windows, so
  // the answer is 0.
  EXPECT_EQ(desktop.FindWindow(testing::TestClass(), std::string("Kestrix other")), 0u);
  EXPECT_EQ(desktop.WindowClass(other.handle()), testing::OtherClass());
}

TEST_F(Win32Windows, ListsTopLevelWindowsInZOrderAndReordersThem) {
  TestWindow lower(testing::TestClass(), "Kestrix lower", 100, 100, 300, 200);
  TestWindow upper(testing::TestClass(), "Kestrix upper", 150, 150, 300, 200);
  std::vector<Hwnd> list = desktop.TopLevelWindows();
  ASSERT_GE(ZIndex(list, lower.handle()), 0);
  EXPECT_LT(ZIndex(list, upper.handle()), ZIndex(list, lower.handle()));

  // The two flags make the four zeros ignored; without them the window would jump to the corner
  // and shrink. Only the z-order changes.
  ASSERT_TRUE(desktop.SetWindowPos(lower.handle(), platform::swp::kTop, 0, 0, 0, 0,
                                   platform::swp::kNoMove | platform::swp::kNoSize));
  // The list is a snapshot, so it has to be fetched again to show the new order.
  list = desktop.TopLevelWindows();
  EXPECT_LT(ZIndex(list, lower.handle()), ZIndex(list, upper.handle()));
}

TEST_F(Win32Windows, TextVisibilityOwnerAndProcess) {
  TestWindow main(testing::TestClass(), "Kestrix text", 100, 100, 300, 200);
  TestWindow owned(testing::OtherClass(), "Kestrix owned", 120, 120, 200, 100, main.hwnd());
  EXPECT_EQ(desktop.WindowText(main.handle()), "Kestrix text");
  ASSERT_TRUE(desktop.SetWindowText(main.handle(), "Ultima Online - Hero"));
  EXPECT_EQ(desktop.WindowText(main.handle()), "Ultima Online - Hero");
  EXPECT_TRUE(desktop.IsWindowVisible(main.handle()));
  EXPECT_EQ(desktop.Owner(owned.handle()), main.handle());
  EXPECT_EQ(desktop.Owner(main.handle()), 0u);
  EXPECT_EQ(desktop.Parent(owned.handle()), 0u);  // owned, yet top-level
  EXPECT_EQ(desktop.WindowProcessId(main.handle()), ::GetCurrentProcessId());

  ASSERT_TRUE(desktop.ShowWindow(main.handle(), platform::sw::kHide));
  EXPECT_FALSE(desktop.IsWindowVisible(main.handle()));
  // The window is hidden by now and the call is still expected to succeed; the destroyed window
  // below gives false. The result tells whether the window could be flashed, not whether it was
  // active.
  EXPECT_TRUE(desktop.FlashWindow(main.handle()));

  // The handle is kept because the checks below need its value after the window is gone. The owned
  // window goes first, since Windows destroys owned windows along with their owner.
  Hwnd gone = main.handle();
  owned.Destroy();
  main.Destroy();
  EXPECT_FALSE(desktop.IsWindow(gone));
  EXPECT_EQ(desktop.WindowProcessId(gone), 0u);
  EXPECT_EQ(desktop.WindowText(gone), "");
  EXPECT_FALSE(desktop.ShowWindow(gone, platform::sw::kShow));
  EXPECT_FALSE(desktop.FlashWindow(gone));
  Rect r;
  EXPECT_FALSE(desktop.GetWindowRect(gone, r));
}

// The ANSI calls carry 1251 bytes unchanged where the system's code page is 1251 (Wine's
// follows the locale: the test preset runs it Russian).
TEST_F(Win32Windows, TextCrossesInCodePage1251) {
  if (::GetACP() != 1251) GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 1251";
  TestWindow window(testing::TestClass(), "Kestrix", 100, 100, 300, 200);
  const std::string title = "\xC3\xE5\xF0\xEE\xE9 \xB8";  // "Герой ё"
  ASSERT_TRUE(desktop.SetWindowText(window.handle(), title));
  EXPECT_EQ(desktop.WindowText(window.handle()), title);
  wchar_t wide[32] = {};
  ::GetWindowTextW(window.hwnd(), wide, 32);
  // Reading through the wide call shows that the title was stored as the right characters, not
  // merely that the bytes survive a round trip. In 1251 the bytes C0 to FF lie 0x350 below their
  // code points, so C3 becomes U+0413; B8 is outside that run and becomes U+0451.
  EXPECT_EQ(std::wstring(wide), L"\x0413\x0435\x0440\x043E\x0439 \x0451");
  EXPECT_EQ(desktop.FindWindow(testing::TestClass(), title), window.handle());

  ASSERT_TRUE(desktop.PostMessage(window.handle(), platform::wm::kChar, 0xE0, 1));  // "а"
  testing::PumpMessages();
  // The 1251 byte itself must arrive, not the code point U+0430.
  EXPECT_EQ(window.ReceivedOf(WM_CHAR), (std::vector<Received>{{WM_CHAR, 0xE0, 1}}));
}

TEST_F(Win32Windows, RectanglesAndPointConversion) {
  // Away from the other tests' windows (CTest runs them at once on one screen), and above.
  TestWindow window(testing::TestClass(), "Kestrix rects", 700, 90, 320, 240);
  ::SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Rect outer, client;
  ASSERT_TRUE(desktop.GetWindowRect(window.handle(), outer));
  // Edges, not sizes: 700 + 320 = 1020 and 90 + 240 = 330.
  EXPECT_EQ(outer, (Rect{700, 90, 1020, 330}));
  ASSERT_TRUE(desktop.GetClientRect(window.handle(), client));
  // Growing an empty rectangle leaves just the frame: left and top become negative, right and
  // bottom positive. With borders of 8 and a top of 31 it would be {-8, -31, 8, 8}, giving a
  // client area of 320 - 16 = 304 by 240 - 39 = 201.
  RECT expected{0, 0, 0, 0};
  ::AdjustWindowRect(&expected, WS_OVERLAPPEDWINDOW, FALSE);  // the frame around the client
  EXPECT_EQ(client, (Rect{0, 0, 320 - (expected.right - expected.left),
                          240 - (expected.bottom - expected.top)}));

  Point p{10, 20};
  ASSERT_TRUE(desktop.ClientToScreen(window.handle(), p));
  // The client origin lies inside the frame, hence the minus on negative edges. With the frame of
  // the example above, the point is 700 + 8 + 10 = 718 and 90 + 31 + 20 = 141.
  EXPECT_EQ(p, (Point{700 - expected.left + 10, 90 - expected.top + 20}));
  ASSERT_TRUE(desktop.ScreenToClient(window.handle(), p));
  EXPECT_EQ(p, (Point{10, 20}));
  EXPECT_FALSE(desktop.ClientToScreen(0, p));

  // Converted in place, because WindowFromPoint takes screen coordinates. The hit is certain only
  // while nothing covers the window, which is why it was made topmost.
  Point inside{50, 50};
  desktop.ClientToScreen(window.handle(), inside);
  EXPECT_EQ(desktop.WindowFromPoint(inside), window.handle());
}

TEST_F(Win32Windows, PostedMouseAndKeyMessagesArriveAsPosted) {
  TestWindow window(testing::TestClass(), "Kestrix posts", 100, 100, 300, 200);
  // A mouse message packs y into the high word and x into the low word, here the client point (10,
  // 20).
  const int64_t point = 20 * 65536 + 10;
  ASSERT_TRUE(desktop.PostMessage(window.handle(), platform::wm::kLButtonDown, 1, point));
  ASSERT_TRUE(desktop.PostMessage2(window.handle(), platform::wm::kLButtonUp, 0, point));
  ASSERT_TRUE(desktop.PostMessage(window.handle(), platform::wm::kKeyDown, 0x41, 0x001E0001));
  // The two top bits mark a key that was down and is now being released. The value exceeds a
  // signed 32-bit integer, so it must cross without sign extension; the expected value below
  // starts from an unsigned literal for the same reason.
  ASSERT_TRUE(desktop.PostMessage2(window.handle(), platform::wm::kKeyUp, 0x41, 0xC01E0001));
  ASSERT_TRUE(desktop.PostMessage(window.handle(), platform::wm::kChar, 0x61, 0x001E0001));
  testing::PumpMessages();

  using V = std::vector<Received>;
  EXPECT_EQ(window.ReceivedOf(WM_LBUTTONDOWN), (V{{WM_LBUTTONDOWN, 1, point}}));
  EXPECT_EQ(window.ReceivedOf(WM_LBUTTONUP), (V{{WM_LBUTTONUP, 0, point}}));
  EXPECT_EQ(window.ReceivedOf(WM_KEYDOWN), (V{{WM_KEYDOWN, 0x41, 0x001E0001}}));
  EXPECT_EQ(window.ReceivedOf(WM_KEYUP), (V{{WM_KEYUP, 0x41, static_cast<LPARAM>(0xC01E0001u)}}));
  // Comparing whole lists also demands that the key-down above produced no second WM_CHAR.
  EXPECT_EQ(window.ReceivedOf(WM_CHAR), (V{{WM_CHAR, 0x61, 0x001E0001}}));
  EXPECT_FALSE(desktop.PostMessage(0x7FFF0000, platform::wm::kKeyDown, 0x41, 0));
}

TEST_F(Win32Windows, MovesSizesAndBringsWindowsToTheFront) {
  TestWindow first(testing::TestClass(), "Kestrix moved", 100, 100, 300, 200);
  TestWindow second(testing::TestClass(), "Kestrix front", 150, 150, 300, 200);
  // kNoZOrder makes kTop ignored, so only place and size change: 200 + 250 = 450 and 210 + 150 =
  // 360.
  ASSERT_TRUE(desktop.SetWindowPos(first.handle(), platform::swp::kTop, 200, 210, 250, 150,
                                   platform::swp::kNoZOrder));
  Rect moved;
  ASSERT_TRUE(desktop.GetWindowRect(first.handle(), moved));
  EXPECT_EQ(moved, (Rect{200, 210, 450, 360}));

  // Asked again while polling: a window that another test program shows meanwhile takes
  // the foreground from us.
  for (const TestWindow* w : {&first, &second}) {
    // Success needs both a true answer and the foreground really being this window. Going through
    // both windows forces at least one actual switch.
    EXPECT_TRUE(testing::PumpUntil([&] {
      return desktop.SetForegroundWindow(w->handle()) &&
             desktop.GetForegroundWindow() == w->handle();
    }));
  }
  EXPECT_FALSE(desktop.SetWindowPos(0x7FFF0000, platform::swp::kTop, 0, 0, 1, 1, 0));
}

TEST_F(Win32Windows, SentMessagesAnswerWithTheWindowsResult) {
  TestWindow window(testing::TestClass(), "Kestrix sends", 100, 100, 300, 200);
  // No pumping is needed: a message sent to a window of the calling thread runs its procedure
  // directly, and the result, 40 + 2, comes back from the call.
  EXPECT_EQ(desktop.SendMessage(window.handle(), testing::kSumMessage, 40, 2), 42);
  EXPECT_EQ(window.ReceivedOf(testing::kSumMessage).size(), 1u);
}

TEST_F(Win32Windows, CursorAndKeyboardLayout) {
  ASSERT_TRUE(desktop.SetCursorPos(57, 61));
  Point seen{};
  // Stores the position in seen as well as testing it, so a failed wait can print where the cursor
  // last was.
  auto cursorNear = [&](int x, int y, int slack) {
    seen = desktop.GetCursorPos();
    return std::abs(seen.x - x) <= slack && std::abs(seen.y - y) <= slack;
  };
  EXPECT_TRUE(testing::PumpUntil([&] { return cursorNear(57, 61, 0); })) << seen.x << "," << seen.y;

  // The layout in use can always be activated; another one only where the system can
  // switch to it (not Wine's X11 driver), and the answer says which happened.
  const std::string current = desktop.ActiveLayout();
  ASSERT_EQ(current.size(), 8u);
  EXPECT_TRUE(desktop.ActivateLayout(current));
  // Picks whichever of the US and Russian layouts is not active, so the request is a real switch.
  const std::string other = current == "00000409" ? "00000419" : "00000409";
  EXPECT_EQ(desktop.ActivateLayout(other), desktop.ActiveLayout() == other);
  // A layout name must be exactly eight hex digits. These are empty, too short, not hex, followed
  // by a path and one digit too long.
  for (const char* bad : {"", "409", "0000040G", "00000409\\..", "000004090"}) {
    EXPECT_FALSE(desktop.ActivateLayout(bad)) << bad;
  }
  // Injected input: an absolute move lands where asked (in 65536ths of the screen), a key
  // held down shows in the key state until released.
  const Rect screen = desktop.ScreenRect();
  // The flags are absolute and move. The division rounds down: on a screen 1920 wide, 200 becomes
  // 6826, which maps back to 199.98, so the check allows one pixel of slack.
  desktop.MouseEvent(0x8001, 200 * 65536 / screen.Width(), 100 * 65536 / screen.Height(), 0);
  EXPECT_TRUE(testing::PumpUntil([&] { return cursorNear(200, 100, 1); }))
      << seen.x << "," << seen.y;
  desktop.KeyEvent(VK_F13, 0, 0);
  // The high bit means the key is down now; the mask drops the low bit, which may carry an earlier
  // press.
  EXPECT_TRUE(testing::PumpUntil([&] { return (desktop.GetAsyncKeyState(VK_F13) & 0x8000) != 0; }));
  // The key must be released again, since injected input changes the state of the whole session
  // and not just of this process.
  desktop.KeyEvent(VK_F13, 0, KEYEVENTF_KEYUP);
  EXPECT_TRUE(testing::PumpUntil([&] { return (desktop.GetAsyncKeyState(VK_F13) & 0x8000) == 0; }));

  EXPECT_EQ(desktop.VkKeyScan('a'), 0x41);
  EXPECT_EQ(desktop.VkKeyScan('A'), 0x141);          // shift in the high byte
  EXPECT_EQ(desktop.MapVirtualKey(0x41, 0), 0x1Eu);  // virtual key to scan code
  EXPECT_EQ(desktop.MapVirtualKey(0x1E, 1), 0x41u);  // and back
}

}  // namespace
}  // namespace kestrix::win32
