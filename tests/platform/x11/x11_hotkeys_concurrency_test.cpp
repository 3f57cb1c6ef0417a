// Hot keys and recordings run threads of their own: presses fire while other threads
// register, unregister and replace the handler, and a recording takes events while they
// arrive.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <thread>
#include <vector>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

class X11HotKeysConcurrencyTest : public X11Fixture {};

TEST_F(X11HotKeysConcurrencyTest, PressesFireWhileOtherThreadsChangeTheRegistrations) {
  std::atomic<int> fired{0};
  std::string error;
  ASSERT_TRUE(desktop_->RegisterHotKey(1, 0, 0x7A, error)) << error;  // F11
  // The handler itself calls the desktop: it registers and releases a second key.
  desktop_->SetHotKeyHandler([&](int id) {
    std::string ignored;
    if (id == 1) desktop_->RegisterHotKey(50, platform::mod::kAlt, 'X', ignored);
    desktop_->UnregisterHotKey(50);
    ++fired;
  });
  constexpr int kPresses = 40;
  std::atomic<int> failures{0};
  std::thread presser([&] {
    Display* d = client_->display();
    KeyCode f11 = XKeysymToKeycode(d, XK_F11);
    for (int i = 0; i < kPresses; ++i) {
      XTestFakeKeyEvent(d, f11, True, CurrentTime);
      XTestFakeKeyEvent(d, f11, False, CurrentTime);
      XSync(d, False);
    }
  });
  std::thread changer([&] {
    std::string text;
    for (int i = 0; i < kPresses; ++i) {
      uint32_t vk = 'A' + static_cast<uint32_t>(i % 20);
      if (!desktop_->RegisterHotKey(100 + i, platform::mod::kControl, vk, text)) ++failures;
      if (!desktop_->UnregisterHotKey(100 + i)) ++failures;
      if (i % 10 == 0) {
        desktop_->SetHotKeyHandler([&](int) {
          desktop_->UnregisterHotKey(50);
          ++fired;
        });
      }
    }
  });
  std::thread recorder([&] {
    std::string text;
    platform::JournalServices* journal = desktop_->Journal();
    if (!journal->StartRecording(text)) ++failures;
    for (int i = 0; i < 20; ++i) journal->TakeRecorded();
    journal->StopRecording();
  });
  presser.join();
  changer.join();
  recorder.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(Eventually([&] { return fired.load() == kPresses; })) << fired.load();
}

}  // namespace
}  // namespace kestrix::x11::testing
