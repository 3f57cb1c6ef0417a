// Global hot keys on a private Xvfb: grabbed keys fire when XTest presses them, whatever
// the lock keys, and a key another client holds is reported as taken.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/error_trap.h"
#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::mod::kAlt;
using platform::mod::kControl;
using platform::mod::kShift;

class X11HotKeysTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_->SetHotKeyHandler([this](int id) {
      std::lock_guard lock(mutex_);
      fired_.push_back(id);
      handlerThread_ = std::this_thread::get_id();
    });
  }
  void TearDown() override {
    if (client_ && client_->display()) SetLocks(0);
    X11Fixture::TearDown();
  }

  std::vector<int> Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  bool FiredBecomes(const std::vector<int>& expected) {
    return Eventually([&] { return Fired() == expected; });
  }

  // Presses the keys in order and lets go of them in reverse, as the user does.
  void Press(const std::vector<KeySym>& keys) {
    Display* d = client_->display();
    for (KeySym key : keys) XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, CurrentTime);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, *key), False, CurrentTime);
    }
    XSync(d, False);
  }

  // Locks exactly these modifiers (NumLock's, LockMask).
  void SetLocks(unsigned int mask) {
    Display* d = client_->display();
    unsigned int all = NumLockMask() | LockMask;
    XkbLockModifiers(d, XkbUseCoreKbd, all, mask);
    XSync(d, False);
    XkbStateRec state{};
    XkbGetState(d, XkbUseCoreKbd, &state);
    ASSERT_EQ(state.locked_mods & all, mask) << "the test server did not lock the modifiers";
  }
  unsigned int NumLockMask() { return XkbKeysymToModifiers(client_->display(), XK_Num_Lock); }

  // Grabs a key for the test client; true when the server granted it.
  bool ClientGrab(KeySym key, unsigned int state) {
    Display* d = client_->display();
    ErrorTrap trap(d);
    XGrabKey(d, XKeysymToKeycode(d, key), state, DefaultRootWindow(d), False, GrabModeAsync,
             GrabModeAsync);
    return trap.Ok();
  }
  void ClientUngrab(KeySym key, unsigned int state) {
    Display* d = client_->display();
    XUngrabKey(d, XKeysymToKeycode(d, key), state, DefaultRootWindow(d));
    XSync(d, False);
  }

  std::mutex mutex_;
  std::vector<int> fired_;
  std::thread::id handlerThread_;
  std::string error_;
};

TEST_F(X11HotKeysTest, APressFiresItsIdOnTheBackEndsThreadWhateverTheLocks) {
  ASSERT_NE(NumLockMask(), 0u) << "the test server's keyboard has no NumLock";
  ASSERT_TRUE(desktop_->RegisterHotKey(5, kControl | kShift, 'K', error_)) << error_;
  ASSERT_TRUE(desktop_->RegisterHotKey(6, 0, 0x7B, error_)) << error_;  // F12 alone

  Press({XK_Control_L, XK_Shift_L, XK_k});
  ASSERT_TRUE(FiredBecomes({5}));
  {
    std::lock_guard lock(mutex_);
    EXPECT_NE(handlerThread_, std::this_thread::get_id());
  }

  struct Case {
    const char* locks;
    unsigned int mask;
  } cases[] = {
      {"NumLock", NumLockMask()}, {"CapsLock", LockMask}, {"both", NumLockMask() | LockMask}};
  std::vector<int> expected = {5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locks);
    SetLocks(c.mask);
    // Ctrl+K lacks the Shift: not the hot key. The F12 after it shows it was passed over.
    Press({XK_Control_L, XK_k});
    Press({XK_Control_L, XK_Shift_L, XK_k});
    Press({XK_F12});
    expected.insert(expected.end(), {5, 6});
    EXPECT_TRUE(FiredBecomes(expected)) << ::testing::PrintToString(Fired());
  }
}

TEST_F(X11HotKeysTest, AKeyHeldElsewhereIsTakenAndNothingIsLeftGrabbed) {
  // The test client holds only the NumLock variant: our plain grab succeeds first and
  // must be let go when the variant fails.
  unsigned int numLock = NumLockMask();
  ASSERT_TRUE(ClientGrab(XK_j, ControlMask | numLock));
  EXPECT_FALSE(desktop_->RegisterHotKey(1, kControl, 'J', error_));
  EXPECT_EQ(error_, "Hot key is already registered.");
  ClientUngrab(XK_j, ControlMask | numLock);
  EXPECT_TRUE(ClientGrab(XK_j, ControlMask)) << "the desktop kept the plain grab";
  ClientUngrab(XK_j, ControlMask);

  // Another desktop of this program is another client too.
  ASSERT_TRUE(desktop_->RegisterHotKey(1, kControl, 'J', error_)) << error_;
  std::unique_ptr<X11Desktop> second = OpenDesktop();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->RegisterHotKey(1, kControl, 'J', error_));
  EXPECT_EQ(error_, "Hot key is already registered.");
  EXPECT_TRUE(second->RegisterHotKey(1, kControl | kAlt, 'J', error_)) << "other modifiers";

  // On one desktop an id and a key count once.
  EXPECT_FALSE(desktop_->RegisterHotKey(2, kControl, 'J', error_));
  EXPECT_FALSE(desktop_->RegisterHotKey(1, kShift, 'J', error_));
  EXPECT_FALSE(desktop_->RegisterHotKey(3, 0x100, 'J', error_));
  EXPECT_EQ(error_, "The parameter is incorrect.");

  Press({XK_Control_L, XK_j});
  EXPECT_TRUE(FiredBecomes({1}));
}

TEST_F(X11HotKeysTest, UnregisterReleasesTheKey) {
  ASSERT_TRUE(desktop_->RegisterHotKey(1, kAlt, 'Q', error_)) << error_;
  EXPECT_FALSE(ClientGrab(XK_q, Mod1Mask)) << "held by the desktop";
  EXPECT_TRUE(desktop_->UnregisterHotKey(1));
  EXPECT_FALSE(desktop_->UnregisterHotKey(1));
  for (unsigned int locks : {0u, NumLockMask(), LockMask | NumLockMask()}) {
    EXPECT_TRUE(ClientGrab(XK_q, Mod1Mask | locks)) << "lock variant " << locks << " kept";
    ClientUngrab(XK_q, Mod1Mask | locks);
  }
  // The id is free again, and only the new registration fires.
  ASSERT_TRUE(desktop_->RegisterHotKey(1, kAlt, 'W', error_)) << error_;
  Press({XK_Alt_L, XK_q});
  Press({XK_Alt_L, XK_w});
  EXPECT_TRUE(FiredBecomes({1}));
  // A new handler takes the later presses.
  desktop_->SetHotKeyHandler([this](int id) {
    std::lock_guard lock(mutex_);
    fired_.push_back(id + 100);
  });
  Press({XK_Alt_L, XK_w});
  EXPECT_TRUE(FiredBecomes({1, 101}));
}

}  // namespace
}  // namespace kestrix::x11::testing
