// Posted and sent messages arrive at an X window as sent events with the client
// coordinates, buttons, modifier state and keycodes a real event would carry.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace wm = platform::wm;

// The tests post or send Win32 messages to a window owned by the separate connection client_ and
// compare the X events that arrive there. Each step passes a message to desktop_, waits for the
// event at the window and checks its fields, so an event is consumed before the next message goes
// out. The bits defined here are the button and modifier flags a mouse message carries in wparam,
// which the desktop turns into the X state mask.
constexpr uint64_t kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08;

class X11MessagesTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it is
    // checked here before client_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    window_ = client_->Create({.x = 100, .y = 50, .width = 200, .height = 150});
    // The events caused by creating the window are dropped, so that the tests start from an empty
    // queue.
    client_->Drain();
  }
  KeyCode Code(KeySym sym) { return XKeysymToKeycode(client_->display(), sym); }
  Window window_ = 0;
};

TEST_F(X11MessagesTest, MouseMessagesBecomeButtonEventsAtClientCoordinates) {
  // Win32 flags describe the buttons after the message, X state those before the event. A left
  // press with kMkLButton therefore has no Button1Mask, while a left release without that flag has
  // it. A right release with the left button still held gives both button masks.
  struct Case {
    uint32_t msg;
    uint64_t wparam;
    int type;
    unsigned int button;
    unsigned int state;  // X: the state before the event
  } cases[] = {
      {wm::kLButtonDown, kMkLButton | kMkShift, ButtonPress, 1, ShiftMask},
      {wm::kLButtonUp, kMkShift, ButtonRelease, 1, ShiftMask | Button1Mask},
      {wm::kRButtonDown, kMkRButton | kMkControl, ButtonPress, 3, ControlMask},
      {wm::kRButtonUp, kMkLButton, ButtonRelease, 3, Button1Mask | Button3Mask},
      {wm::kMButtonDown, 0x10, ButtonPress, 2, 0},
      {wm::kLButtonDblClk, kMkLButton, ButtonPress, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    ASSERT_TRUE(desktop_->PostMessage(window_, c.msg, c.wparam, Lparam(12, 34)));
    std::optional<XEvent> event = client_->WaitEvent(window_, {ButtonPress, ButtonRelease});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, c.type);
    EXPECT_TRUE(event->xbutton.send_event);
    EXPECT_EQ(event->xbutton.button, c.button);
    EXPECT_EQ(event->xbutton.state, c.state);
    EXPECT_EQ(event->xbutton.x, 12);
    EXPECT_EQ(event->xbutton.y, 34);
    // The client point 12, 34 plus the window's origin 100, 50 gives 112, 84 on the screen.
    EXPECT_EQ(event->xbutton.x_root, 112);
    EXPECT_EQ(event->xbutton.y_root, 84);
  }
  ASSERT_TRUE(desktop_->PostMessage(window_, wm::kMouseMove, kMkLButton, Lparam(7, 8)));
  std::optional<XEvent> motion = client_->WaitEvent(window_, {MotionNotify});
  ASSERT_TRUE(motion);
  EXPECT_EQ(motion->xmotion.x, 7);
  EXPECT_EQ(motion->xmotion.y, 8);
  // A move changes no button, so here the flag and the mask say the same.
  EXPECT_EQ(motion->xmotion.state, static_cast<unsigned int>(Button1Mask));
}

TEST_F(X11MessagesTest, WheelTakesScreenCoordinatesAndTurnsIntoButtonsFourAndFive) {
  // The high word of wparam is the wheel delta, and 120 is one step up. The point is on the
  // screen: 110, 60 less the origin 100, 50 is 10, 10 in the window.
  ASSERT_TRUE(
      desktop_->PostMessage(window_, wm::kMouseWheel, uint64_t{120} << 16, Lparam(110, 60)));
  std::optional<XEvent> up = client_->WaitEvent(window_, {ButtonPress});
  ASSERT_TRUE(up);
  EXPECT_EQ(up->xbutton.button, 4u);
  EXPECT_EQ(up->xbutton.x, 10);
  EXPECT_EQ(up->xbutton.y, 10);
  // Read as a signed 16-bit number 0xFF88 is -120, one step down, which is button 5.
  ASSERT_TRUE(
      desktop_->PostMessage(window_, wm::kMouseWheel, uint64_t{0xFF88} << 16, Lparam(110, 60)));
  std::optional<XEvent> down = client_->WaitEvent(window_, {ButtonPress});
  ASSERT_TRUE(down);
  EXPECT_EQ(down->xbutton.button, 5u);
}

TEST_F(X11MessagesTest, KeyMessagesCarryTheKeycodeOfTheCurrentKeymap) {
  // Bit 24 of lparam marks an extended key and picks the right Ctrl for the generic code 0x11. Bit
  // 29 says that Alt is held and becomes Mod1Mask.
  struct Case {
    uint32_t msg;
    uint64_t vk;
    int64_t lparam;
    int type;
    KeySym sym;
    unsigned int state;
  } cases[] = {
      {wm::kKeyDown, 'A', 1, KeyPress, XK_a, 0},
      {wm::kKeyUp, 'A', 1, KeyRelease, XK_a, 0},
      {wm::kKeyDown, 0x70, 1, KeyPress, XK_F1, 0},
      {wm::kKeyDown, 0x0D, 1, KeyPress, XK_Return, 0},
      {wm::kKeyDown, 0x11, 1 | (1 << 24), KeyPress, XK_Control_R, 0},
      {wm::kSysKeyDown, 'X', 1 | (1 << 29), KeyPress, XK_x, Mod1Mask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    ASSERT_TRUE(desktop_->PostMessage(window_, c.msg, c.vk, c.lparam));
    std::optional<XEvent> event = client_->WaitEvent(window_, {KeyPress, KeyRelease});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, c.type);
    EXPECT_TRUE(event->xkey.send_event);
    // The expected keycode is looked up in the server's keymap by symbol, so no keycode is fixed
    // in the table.
    EXPECT_EQ(event->xkey.keycode, Code(c.sym));
    EXPECT_EQ(event->xkey.state, c.state);
  }
}

TEST_F(X11MessagesTest, CharactersArriveAsTheKeysThatTypeThem) {
  for (char c : {'a', 'Z', '!', '5'}) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(desktop_->PostMessage(window_, wm::kChar, static_cast<unsigned char>(c), 1));
    std::optional<XEvent> press = client_->WaitEvent(window_, {KeyPress});
    ASSERT_TRUE(press);
    char typed[8] = {};
    KeySym sym = 0;
    // XLookupString applies the event's modifier state to its keycode. 'Z' and '!' therefore come
    // out right only if the event carries Shift.
    ASSERT_EQ(XLookupString(&press->xkey, typed, sizeof typed, &sym, nullptr), 1);
    EXPECT_EQ(typed[0], c);
    // The release is taken in the same round, so each character must be a complete press and
    // release of one key.
    std::optional<XEvent> release = client_->WaitEvent(window_, {KeyRelease});
    ASSERT_TRUE(release);
    EXPECT_EQ(release->xkey.keycode, press->xkey.keycode);
  }
  // A letter no group of the keyboard has cannot be typed: a failure, not a wrong key.
  EXPECT_FALSE(desktop_->PostMessage(window_, wm::kChar, 0xC6, 1));  // Ж on a US keyboard
}

// On X the key press types. A key-down followed by the character of its key makes one
// press, which types that character ("B" for the B key's down and "B", Shift included);
// a key-down alone arrives as it is; Enter, which no key prints, arrives as its key.
TEST_F(X11MessagesTest, AKeyDownAndItsCharacterTypeOnce) {
  struct Case {
    std::vector<std::pair<uint32_t, uint64_t>> messages;
    std::string typed;  // by the presses, in order
  } cases[] = {
      {{{wm::kKeyDown, 'B'}, {wm::kChar, 'B'}, {wm::kKeyUp, 'B'}}, "B"},
      {{{wm::kKeyDown, 0x144}, {wm::kChar, 'D'}, {wm::kKeyUp, 0x144}}, "D"},
      {{{wm::kKeyDown, 'A'}, {wm::kChar, 'a'}, {wm::kChar, 'a'}, {wm::kKeyUp, 'A'}}, "aa"},
      {{{wm::kKeyDown, 'C'}, {wm::kKeyUp, 'C'}}, "c"},
      {{{wm::kKeyDown, 'E'}, {wm::kChar, 'x'}, {wm::kKeyUp, 'E'}}, "ex"},
      {{{wm::kChar, '\r'}}, "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    client_->Drain();
    for (const auto& [msg, wparam] : c.messages) {
      ASSERT_TRUE(desktop_->PostMessage(window_, msg, wparam, 1));
    }
    // A move after the keys marks their end: events arrive in the order sent.
    ASSERT_TRUE(desktop_->PostMessage(window_, wm::kMouseMove, 0, Lparam(1, 1)));
    std::optional<std::string> typed = client_->TypedUntilMotion(window_);
    ASSERT_TRUE(typed);
    EXPECT_EQ(*typed, c.typed);
  }
}

TEST_F(X11MessagesTest, SentMessagesArriveBeforeTheCallReturnsAndUnknownOnesFail) {
  EXPECT_EQ(desktop_->SendMessage(window_, wm::kLButtonDown, kMkLButton, Lparam(3, 4)), 0);
  // The round trip brings in what the server already holds for this client. The next wait can then
  // use a timeout of 0, which proves the event was there when SendMessage returned.
  XSync(client_->display(), False);
  EXPECT_TRUE(client_->WaitEvent(window_, {ButtonPress}, 0));
  EXPECT_FALSE(desktop_->PostMessage(window_, 0x0400, 0, 0));  // WM_USER has no X event
  // Window 0 names no window, so the post is refused.
  EXPECT_FALSE(desktop_->PostMessage(0, wm::kLButtonDown, 0, 0));
  // PostMessage2 must end in the same key event as PostMessage would.
  EXPECT_TRUE(desktop_->PostMessage2(window_, wm::kKeyDown, 'Q', 1));
  std::optional<XEvent> key = client_->WaitEvent(window_, {KeyPress});
  ASSERT_TRUE(key);
  EXPECT_EQ(key->xkey.keycode, Code(XK_q));
}

}  // namespace
}  // namespace kestrix::x11::testing
