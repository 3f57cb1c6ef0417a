// System input through XTest reaches windows as real input (no send_event flag), and key
// state and layouts follow the server's keyboard.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

// Sends mouse and keyboard input through the desktop and checks it from both ends: the events a
// client window receives, and the cursor, key state and layout the desktop then reports. Input
// goes to whatever the server has under the cursor or in focus, so the tests first place the
// cursor or the focus. Keys and buttons pressed are released again, because their state lives in
// the server.
constexpr uint32_t kLeftDown = 0x0002, kLeftUp = 0x0004, kMove = 0x0001, kAbsolute = 0x8000;
// Equal to kLeftDown without conflict, as one is a flag of KeyEvent and the other of MouseEvent.
constexpr uint32_t kKeyUp = 0x0002;
// As a signed 16-bit value this is -32768. Without the cast the constant would be 32768 and could
// never equal the returned state.
constexpr int16_t kDown = static_cast<int16_t>(0x8000);

class X11InputTest : public X11Fixture {};

TEST_F(X11InputTest, CursorMovesAndClicksArriveWhereTheCursorIs) {
  Window window = client_->Create({.x = 100, .y = 50, .width = 200, .height = 150});
  client_->Drain();
  ASSERT_TRUE(desktop_->SetCursorPos(130, 90));
  EXPECT_EQ(desktop_->GetCursorPos(), (platform::Point{130, 90}));
  desktop_->MouseEvent(kLeftDown, 0, 0, 0);
  std::optional<XEvent> press = client_->WaitEvent(window, {ButtonPress});
  ASSERT_TRUE(press);
  EXPECT_FALSE(press->xbutton.send_event);
  EXPECT_EQ(press->xbutton.button, 1u);
  // Relative to the window: 130 - 100 = 30, and 90 - 50 = 40 below.
  EXPECT_EQ(press->xbutton.x, 30);
  EXPECT_EQ(press->xbutton.y, 40);
  EXPECT_EQ(desktop_->GetAsyncKeyState(0x01), kDown);
  desktop_->MouseEvent(kLeftUp, 0, 0, 0);
  ASSERT_TRUE(client_->WaitEvent(window, {ButtonRelease}));
  EXPECT_EQ(desktop_->GetAsyncKeyState(0x01), 0);

  // Without the absolute flag the numbers are offsets from (130, 90).
  desktop_->MouseEvent(kMove, 5, -10, 0);
  EXPECT_EQ(desktop_->GetCursorPos(), (platform::Point{135, 80}));
  // Absolute positions count in 65536ths of the screen. Half the width is 320 and a quarter of the
  // height is 120, so the expected point belongs to a 640 by 480 screen.
  desktop_->MouseEvent(kMove | kAbsolute, 32768, 16384, 0);  // the middle, a quarter down
  EXPECT_EQ(desktop_->GetCursorPos(), (platform::Point{320, 120}));
}

TEST_F(X11InputTest, KeyEventsReachTheFocusedWindowAndShowInTheKeyState) {
  Window window = client_->Create({});
  // Injected keys go to the window with the focus, so without this the key press would not reach
  // the window.
  ASSERT_TRUE(desktop_->SetForegroundWindow(window));
  client_->Drain();
  desktop_->KeyEvent('A', 0, 0);
  std::optional<XEvent> press = client_->WaitEvent(window, {KeyPress});
  ASSERT_TRUE(press);
  EXPECT_FALSE(press->xkey.send_event);
  EXPECT_EQ(press->xkey.keycode, XKeysymToKeycode(client_->display(), XK_a));
  EXPECT_EQ(desktop_->GetAsyncKeyState('A'), kDown);
  desktop_->KeyEvent('A', 0, kKeyUp);
  ASSERT_TRUE(client_->WaitEvent(window, {KeyRelease}));
  EXPECT_EQ(desktop_->GetAsyncKeyState('A'), 0);

  // The right Shift holds the generic Shift too.
  desktop_->KeyEvent(0xA1, 0x36, 0);
  EXPECT_EQ(desktop_->GetAsyncKeyState(0x10), kDown);
  EXPECT_EQ(desktop_->GetAsyncKeyState(0xA1), kDown);
  // The generic code follows either side, but the left Shift must not be reported for the right
  // one.
  EXPECT_EQ(desktop_->GetAsyncKeyState(0xA0), 0);
  desktop_->KeyEvent(0xA1, 0x36, kKeyUp);
  EXPECT_EQ(desktop_->GetAsyncKeyState(0x10), 0);
}

TEST_F(X11InputTest, KeyMappingFollowsTheKeyboard) {
  EXPECT_EQ(desktop_->VkKeyScan('a'), 'A');
  EXPECT_EQ(desktop_->VkKeyScan('A'), 0x100 | 'A');
  // The high byte says that Shift is needed, the low byte names the key: '!' is on the key of 1.
  EXPECT_EQ(desktop_->VkKeyScan('!'), 0x100 | '1');
  EXPECT_EQ(desktop_->MapVirtualKey('A', 0), 0x1Eu);  // the set-1 scan code of A
  EXPECT_EQ(desktop_->MapVirtualKey(0x1E, 1), static_cast<uint32_t>('A'));
  EXPECT_EQ(desktop_->MapVirtualKey(0xBD, 2), static_cast<uint32_t>('-'));
}

// Layouts are the XKB groups; the test gives its server a US and a Russian group.
TEST_F(X11InputTest, LayoutsAreTheKeyboardsGroups) {
  if (RunProgram({"setxkbmap", "-display", display_, "-layout", "us,ru"}) != 0) {
    GTEST_SKIP() << "setxkbmap cannot set the layouts of the test server";
  }
  EXPECT_EQ(desktop_->ActiveLayout(), "00000409");
  // The byte is the letter's 1251 code. With the US group active no key produces it, hence -1.
  EXPECT_EQ(desktop_->VkKeyScan('\xF4'), -1) << "ф is not in the active group";
  ASSERT_TRUE(desktop_->ActivateLayout("00000419"));
  EXPECT_EQ(desktop_->ActiveLayout(), "00000419");
  EXPECT_EQ(desktop_->VkKeyScan('\xF4'), 'A') << "ф is on the key of A";
  EXPECT_FALSE(desktop_->ActivateLayout("00000407")) << "no German group";
  // A refused layout must leave the active one in place.
  EXPECT_EQ(desktop_->ActiveLayout(), "00000419");

  // A Russian letter posted as a character arrives as its key in the Russian group.
  Window window = client_->Create({});
  client_->Drain();
  ASSERT_TRUE(desktop_->PostMessage(window, platform::wm::kChar, 0xC6, 1));  // Ж
  std::optional<XEvent> press = client_->WaitEvent(window, {KeyPress});
  ASSERT_TRUE(press);
  // The keycode alone does not tell the letter. The event's state supplies the group, and Shift
  // selects the upper level, so the capital letter appears only if the posted event carried both.
  EXPECT_EQ(XkbKeycodeToKeysym(client_->display(), static_cast<KeyCode>(press->xkey.keycode),
                               XkbGroupForCoreState(press->xkey.state),
                               (press->xkey.state & ShiftMask) ? 1 : 0),
            static_cast<KeySym>(XK_Cyrillic_ZHE));
  // Returns the server to the US group and then to a single US layout, so the keyboard is not left
  // Russian.
  ASSERT_TRUE(desktop_->ActivateLayout("00000409"));
  RunProgram({"setxkbmap", "-display", display_, "-layout", "us"});
}

}  // namespace
}  // namespace kestrix::x11::testing
