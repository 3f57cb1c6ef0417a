// Windows of a real X server as the desktop sees them: listing, facts, placement and a
// window that vanishes under the desktop's feet.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::Hwnd;
using platform::Point;
using platform::Rect;

const std::string kTitleUtf8 = "Окно теста";
// The same words as kTitleUtf8 in code page 1251, one byte a letter. Windows carry UTF-8 on the
// server, while the desktop takes and returns this form.
const std::string kTitle1251 = "\xCE\xEA\xED\xEE \xF2\xE5\xF1\xF2\xE0";

class X11WindowsTest : public X11Fixture {};

// Gives the list's size for a window that is not in it, which is how absence is checked below.
size_t IndexOf(const std::vector<Hwnd>& list, Window window) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), window) - list.begin());
}

TEST_F(X11WindowsTest, ListsTopLevelWindowsTopFirstAndFollowsRestacking) {
  Window first = client_->Create({.title = "first"});
  Window second = client_->Create({.x = 300, .title = "second"});
  std::vector<Hwnd> list = desktop_->TopLevelWindows();
  // Both windows must be in the list before their order means anything, because an absent one
  // would get the largest index and look like the bottom window.
  ASSERT_LT(IndexOf(list, second), list.size());
  ASSERT_LT(IndexOf(list, first), list.size());
  EXPECT_LT(IndexOf(list, second), IndexOf(list, first)) << "the window mapped last is on top";

  // The raise goes through the test client's own connection. XSync waits until the server has done
  // it, so the desktop, asking over another connection, sees the new order.
  XRaiseWindow(client_->display(), first);
  XSync(client_->display(), False);
  list = desktop_->TopLevelWindows();
  EXPECT_LT(IndexOf(list, first), IndexOf(list, second));

  // Children are not top-level windows.
  Window child = client_->Create({.x = 5, .y = 5, .width = 20, .height = 20, .parent = first});
  EXPECT_EQ(IndexOf(desktop_->TopLevelWindows(), child), desktop_->TopLevelWindows().size());
  EXPECT_EQ(desktop_->Parent(child), first);
  // A parent that is the root window is reported as 0, as for a window without one.
  EXPECT_EQ(desktop_->Parent(first), 0u);
}

TEST_F(X11WindowsTest, ClassTitlePidAndOwnerComeFromTheWindowsProperties) {
  Window main = client_->Create({.title = kTitleUtf8, .pid = 4242});
  Window dialog = client_->Create({.x = 200,
                                   .resName = "dialog",
                                   .resClass = "Dialog",
                                   .title = "Latin",
                                   .transientFor = main});
  // No class was given to Create, so this is the default of the window spec. The class part of
  // WM_CLASS is returned here, while the search below also accepts the instance part,
  // "kestrix-test".
  EXPECT_EQ(desktop_->WindowClass(main), "KestrixTest");
  EXPECT_EQ(desktop_->WindowText(main), kTitle1251);
  EXPECT_EQ(desktop_->WindowProcessId(main), 4242u);
  // Create sets _NET_WM_PID just for a nonzero pid, so the dialog has no such property and its
  // process is reported as 0.
  EXPECT_EQ(desktop_->WindowProcessId(dialog), 0u);
  EXPECT_EQ(desktop_->Owner(dialog), main);
  EXPECT_EQ(desktop_->Owner(main), 0u);

  // Either part of WM_CLASS finds the window, ignoring case; so does the title.
  EXPECT_EQ(desktop_->FindWindow(std::string("kestrixtest"), std::nullopt), main);
  EXPECT_EQ(desktop_->FindWindow(std::string("kestrix-test"), std::nullopt), main);
  EXPECT_EQ(desktop_->FindWindow(std::nullopt, kTitle1251), main);
  EXPECT_EQ(desktop_->FindWindow(std::string("Dialog"), std::string("latin")), dialog);
  // Class and title must both fit the same window: the dialog has the class but another title, and
  // main has the title but another class.
  EXPECT_EQ(desktop_->FindWindow(std::string("Dialog"), kTitle1251), 0u);

  // A title in WM_NAME alone (Latin-1) is read too; a title set by us is UTF-8.
  XStoreName(client_->display(), dialog, "Caf\xE9");
  XSync(client_->display(), False);
  // Create stored the title in _NET_WM_NAME, which must go before the text in WM_NAME can show
  // through.
  XDeleteProperty(client_->display(), dialog,
                  XInternAtom(client_->display(), "_NET_WM_NAME", False));
  XSync(client_->display(), False);
  EXPECT_EQ(desktop_->WindowText(dialog), "Caf?");  // é has no code page 1251 letter
  // Goes in as code page 1251 and must come back the same, though the property between is UTF-8.
  ASSERT_TRUE(desktop_->SetWindowText(dialog, kTitle1251));
  EXPECT_EQ(desktop_->WindowText(dialog), kTitle1251);
}

TEST_F(X11WindowsTest, GameClientClassIsConfigurableAndSkipsTheImeWindow) {
  // Under Wine the client's X class is its executable's name.
  Window game = client_->Create(
      {.resName = "client.exe", .resClass = "client.exe", .title = "Ultima Online - Hero"});
  Window ime = client_->Create({.x = 0,
                                .y = 0,
                                .width = 1,
                                .height = 1,
                                .resName = "client.exe",
                                .resClass = "client.exe",
                                .title = "Default IME"});
  // Replaces the fixture's desktop with one that knows the client's X class. The upper case shows
  // that the name is matched without regard to case.
  desktop_ = OpenDesktop({.clientXClass = "CLIENT.EXE"});
  EXPECT_EQ(desktop_->WindowClass(game), "Ultima Online");
  // The IME window has the same X class but keeps it as its name. It was mapped last and so lies
  // above the game, and the search by "Ultima Online" must still pass it over.
  EXPECT_EQ(desktop_->WindowClass(ime), "client.exe");
  EXPECT_EQ(desktop_->FindWindow(std::string("Ultima Online"), std::nullopt), game);
}

TEST_F(X11WindowsTest, RectanglesAndPointsInScreenAndClientCoordinates) {
  Window window = client_->Create({.x = 40, .y = 30, .width = 100, .height = 70});
  Window child = client_->Create({.x = 10, .y = 20, .width = 30, .height = 15, .parent = window});
  Rect rect;
  ASSERT_TRUE(desktop_->GetWindowRect(window, rect));
  // Right and bottom are exclusive: 40 + 100 = 140 and 30 + 70 = 100.
  EXPECT_EQ(rect, (Rect{40, 30, 140, 100}));
  ASSERT_TRUE(desktop_->GetClientRect(window, rect));
  EXPECT_EQ(rect, (Rect{0, 0, 100, 70}));
  ASSERT_TRUE(desktop_->GetWindowRect(child, rect));
  // A child's position counts from its parent, so on the screen it starts at 40 + 10 = 50 and 30 +
  // 20 = 50, and ends at 50 + 30 = 80 and 50 + 15 = 65.
  EXPECT_EQ(rect, (Rect{50, 50, 80, 65}));
  Point p{5, 6};
  ASSERT_TRUE(desktop_->ClientToScreen(window, p));
  EXPECT_EQ(p, (Point{45, 36}));
  ASSERT_TRUE(desktop_->ScreenToClient(child, p));
  // p still holds the screen point (45, 36) from the call before. The child starts at (50, 50), so
  // the result is (-5, -14): points outside the window are converted, not refused.
  EXPECT_EQ(p, (Point{-5, -14}));

  EXPECT_EQ(desktop_->WindowFromPoint({45, 36}), window);
  EXPECT_EQ(desktop_->WindowFromPoint({55, 55}), child) << "the deepest child under the point";
  // (139, 99) is the last pixel of the window, and (140, 100) already lies outside because the
  // edges are exclusive.
  EXPECT_EQ(desktop_->WindowFromPoint({139, 99}), window);
  EXPECT_NE(desktop_->WindowFromPoint({140, 100}), window);
}

TEST_F(X11WindowsTest, ShowHideMoveActivateAndFlash) {
  Window window = client_->Create({.x = 40, .y = 30, .width = 100, .height = 70});
  Window other = client_->Create({.x = 300, .y = 30});
  EXPECT_TRUE(desktop_->IsWindowVisible(window));

  ASSERT_TRUE(desktop_->ShowWindow(window, platform::sw::kHide));
  EXPECT_FALSE(desktop_->IsWindowVisible(window));
  EXPECT_NE(desktop_->WindowFromPoint({50, 40}), window);
  ASSERT_TRUE(desktop_->ShowWindow(window, platform::sw::kShowNormal));
  EXPECT_TRUE(desktop_->IsWindowVisible(window));
  // A show command the desktop does not know is refused.
  EXPECT_FALSE(desktop_->ShowWindow(window, 42));

  ASSERT_TRUE(desktop_->SetWindowPos(window, platform::swp::kTop, 200, 150, 60, 50, 0));
  Rect rect;
  ASSERT_TRUE(desktop_->GetWindowRect(window, rect));
  EXPECT_EQ(rect, (Rect{200, 150, 260, 200}));
  // With kNoSize the two zeros for width and height are ignored. The size stays 60 by 50, so the
  // window moved to (10, 10) ends at (70, 60).
  ASSERT_TRUE(desktop_->SetWindowPos(window, 0, 10, 10, 0, 0, platform::swp::kNoSize));
  ASSERT_TRUE(desktop_->GetWindowRect(window, rect));
  EXPECT_EQ(rect, (Rect{10, 10, 70, 60}));
  // Placed below the other window.
  ASSERT_TRUE(desktop_->SetWindowPos(window, other, 0, 0, 0, 0,
                                     platform::swp::kNoMove | platform::swp::kNoSize));
  std::vector<Hwnd> list = desktop_->TopLevelWindows();
  EXPECT_LT(IndexOf(list, other), IndexOf(list, window));

  // The fixture starts no window manager, so the change is expected as soon as the call returns,
  // without the waiting that the window manager tests need.
  ASSERT_TRUE(desktop_->SetForegroundWindow(window));
  EXPECT_EQ(desktop_->GetForegroundWindow(), window);
  ASSERT_TRUE(desktop_->SetForegroundWindow(other));
  EXPECT_EQ(desktop_->GetForegroundWindow(), other);

  ASSERT_TRUE(desktop_->FlashWindow(window));
  // Read over the client's connection, which shows that the hint is a property on the server and
  // not just the desktop's own state. Xlib allocates the structure, and the caller frees it.
  XWMHints* hints = XGetWMHints(client_->display(), window);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->flags & XUrgencyHint);
  XFree(hints);
  // Stopping takes the hint back at once, without waiting for the blink to end.
  ASSERT_TRUE(desktop_->StopFlashWindow(window));
  hints = XGetWMHints(client_->display(), window);
  // Stopping clears the urgency bit but leaves the WM_HINTS property in place, so a null result
  // here is a failure as well.
  ASSERT_NE(hints, nullptr);
  EXPECT_FALSE(hints->flags & XUrgencyHint);
  XFree(hints);
}

// Every call on a window that is gone fails instead of ending the process.
TEST_F(X11WindowsTest, AVanishedWindowIsAFailureNeverACrash) {
  Window window = client_->Create({.title = "gone", .pid = 7});
  // Destroy waits for the server, so the id is already dead at the first call below. A request on
  // it raises an X error, for which Xlib's default handler would end the process.
  client_->Destroy(window);
  Rect rect;
  Point point{1, 1};
  platform::Image image;
  EXPECT_FALSE(desktop_->IsWindow(window));
  EXPECT_FALSE(desktop_->IsWindowVisible(window));
  // Calls that return a value give their empty one, "" or 0, and the others report false.
  EXPECT_EQ(desktop_->WindowText(window), "");
  EXPECT_EQ(desktop_->WindowClass(window), "");
  EXPECT_EQ(desktop_->WindowProcessId(window), 0u);
  EXPECT_EQ(desktop_->Owner(window), 0u);
  EXPECT_EQ(desktop_->Parent(window), 0u);
  EXPECT_FALSE(desktop_->GetWindowRect(window, rect));
  EXPECT_FALSE(desktop_->GetClientRect(window, rect));
  EXPECT_FALSE(desktop_->ClientToScreen(window, point));
  EXPECT_FALSE(desktop_->SetWindowText(window, "x"));
  EXPECT_FALSE(desktop_->ShowWindow(window, platform::sw::kShow));
  EXPECT_FALSE(desktop_->FlashWindow(window));
  EXPECT_FALSE(desktop_->StopFlashWindow(window));
  EXPECT_FALSE(desktop_->SetForegroundWindow(window));
  EXPECT_FALSE(desktop_->SetWindowPos(window, platform::swp::kTop, 0, 0, 10, 10, 0));
  EXPECT_FALSE(desktop_->PostMessage(window, platform::wm::kLButtonDown, 1, Lparam(1, 1)));
  EXPECT_FALSE(desktop_->CaptureWindow(window, {0, 0, 10, 10}, image));
  EXPECT_TRUE(image.pixels.empty());
  // The desktop still works afterwards.
  EXPECT_TRUE(desktop_->IsWindow(client_->Create({})));
}

// The server going away (the session ends) leaves a desktop whose calls fail; the
// process goes on.
TEST(X11ConnectionLossTest, ADesktopWhoseServerIsGoneFailsEveryCall) {
  // This server is ended in the middle of the test, so it cannot be the shared one from
  // XvfbServer::Get, which later tests in the process still need.
  auto server = std::make_unique<XvfbServer>();
  if (!server->ok()) GTEST_SKIP() << "no X server for this test: " << server->failure();
  NoProcessServices processes;
  std::string error;
  std::unique_ptr<X11Desktop> desktop =
      X11Desktop::Open({.displayName = server->display()}, processes, SystemClock(), error);
  ASSERT_NE(desktop, nullptr) << error;
  ASSERT_TRUE(desktop->SetClipboardText("kept"));
  // Taken while the server lives, so that IsWindow below is asked about an id that did exist. If
  // no window was found, 1 stands in, because 0 would be no window in any case.
  Hwnd root = desktop->WindowFromPoint({1, 1});
  // The destructor waits for Xvfb to end, so the calls below meet a broken connection. Xlib's
  // default answer to that is to exit the process.
  server.reset();
  platform::Image image;
  EXPECT_FALSE(desktop->CaptureScreen({0, 0, 10, 10}, image));
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_TRUE(desktop->TopLevelWindows().empty());
  EXPECT_FALSE(desktop->IsWindow(root == 0 ? 1 : root));
  // The desktop set this text itself before the loss, yet it must not return it once the server is
  // gone.
  EXPECT_EQ(desktop->ClipboardText(), "");
  EXPECT_EQ(desktop->ScreenPixel({1, 1}), std::nullopt);
  // Closing the desktop is part of the test, as it too has to cope with the dead connection.
  desktop.reset();
}

}  // namespace
}  // namespace kestrix::x11::testing
