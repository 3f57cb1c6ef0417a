// Global hot keys of the Win32 desktop: combinations pressed through SendInput fire their
// ids on the desktop's own thread, a combination held by another thread is refused with
// the system's reason, and a released one no longer fires.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "injected_input.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

using platform::mod::kAlt;
using platform::mod::kControl;
using platform::mod::kShift;
using testing::Press;

// The ids a desktop's handler was called with, and the thread it was called on.
class Presses {
 public:
  std::function<void(int)> Handler(int offset = 0) {
    return [this, offset](int id) {
      std::lock_guard lock(mutex_);
      ids_.push_back(id + offset);
      thread_ = std::this_thread::get_id();
    };
  }
  std::vector<int> Ids() {
    std::lock_guard lock(mutex_);
    return ids_;
  }
  std::thread::id Thread() {
    std::lock_guard lock(mutex_);
    return thread_;
  }
  // Presses arrive in the order made: waiting for the last one shows the earlier ones
  // that did not fire.
  bool Become(const std::vector<int>& expected) {
    return testing::PumpUntil([&] { return Ids() == expected; });
  }

 private:
  std::mutex mutex_;
  std::vector<int> ids_;
  std::thread::id thread_;
};

class Win32HotKeys : public ::testing::Test {
 protected:
  void SetUp() override { desktop_.SetHotKeyHandler(presses_.Handler()); }
  Presses presses_;
  Win32Desktop desktop_;
  std::string error_;
};

TEST_F(Win32HotKeys, APressFiresItsIdOnTheDesktopsThread) {
  ASSERT_TRUE(desktop_.RegisterHotKey(5, kControl | kShift, 'K', error_)) << error_;
  ASSERT_TRUE(desktop_.RegisterHotKey(6, 0, VK_F12, error_)) << error_;

  Press({VK_LCONTROL, VK_LSHIFT, 'K'});
  ASSERT_TRUE(presses_.Become({5})) << ::testing::PrintToString(presses_.Ids());
  EXPECT_NE(presses_.Thread(), std::this_thread::get_id());

  // Ctrl+K lacks the Shift and Ctrl+Shift+L is another key: neither is the hot key.
  Press({VK_LCONTROL, 'K'});
  Press({VK_LCONTROL, VK_LSHIFT, 'L'});
  Press({VK_F12});
  Press({VK_RCONTROL, VK_RSHIFT, 'K'});  // either side's modifiers
  EXPECT_TRUE(presses_.Become({5, 6, 5})) << ::testing::PrintToString(presses_.Ids());
}

TEST_F(Win32HotKeys, ACombinationTakenElsewhereIsRefusedWithTheSystemsReason) {
  const std::string taken = SystemErrorText(ERROR_HOTKEY_ALREADY_REGISTERED);
  ASSERT_TRUE(desktop_.RegisterHotKey(1, kControl, 'J', error_)) << error_;

  // Another desktop registers on another thread, which the system tells apart.
  Presses secondPresses;
  Win32Desktop second;
  second.SetHotKeyHandler(secondPresses.Handler());
  EXPECT_FALSE(second.RegisterHotKey(1, kControl, 'J', error_));
  EXPECT_EQ(error_, taken);
  ASSERT_TRUE(second.RegisterHotKey(1, kControl | kAlt, 'J', error_)) << "other modifiers";

  // On one desktop a key counts once, and so does an id; a refused registration leaves
  // nothing registered.
  EXPECT_FALSE(desktop_.RegisterHotKey(2, kControl, 'J', error_));
  EXPECT_EQ(error_, taken);
  EXPECT_FALSE(desktop_.RegisterHotKey(1, kShift, 'J', error_));
  EXPECT_EQ(error_, taken);
  EXPECT_TRUE(second.RegisterHotKey(7, kShift, 'J', error_)) << "kept after a refusal";
  EXPECT_FALSE(desktop_.RegisterHotKey(3, 0x100, 'J', error_)) << "an unknown modifier";
  EXPECT_EQ(error_, SystemErrorText(ERROR_INVALID_PARAMETER));

  Press({VK_LCONTROL, 'J'});
  Press({VK_LCONTROL, VK_LMENU, 'J'});
  // Each desktop's thread calls its own handler, in no order between the two.
  EXPECT_TRUE(presses_.Become({1})) << ::testing::PrintToString(presses_.Ids());
  EXPECT_TRUE(secondPresses.Become({1})) << ::testing::PrintToString(secondPresses.Ids());
}

TEST_F(Win32HotKeys, AReleasedKeyNoLongerFiresAndAnEndedDesktopLetsGoOfItsKeys) {
  ASSERT_TRUE(desktop_.RegisterHotKey(1, kAlt, 'Q', error_)) << error_;
  EXPECT_TRUE(desktop_.UnregisterHotKey(1));
  EXPECT_FALSE(desktop_.UnregisterHotKey(1));
  EXPECT_FALSE(desktop_.UnregisterHotKey(99));
  {
    Win32Desktop other;
    EXPECT_FALSE(other.UnregisterHotKey(1)) << "nothing registered yet";
    ASSERT_TRUE(other.RegisterHotKey(1, kAlt, 'Q', error_)) << "released: " << error_;
    ASSERT_TRUE(other.RegisterHotKey(2, kAlt, 'W', error_)) << error_;
  }
  // The id is free again, the ended desktop's keys too, and only the new key fires.
  ASSERT_TRUE(desktop_.RegisterHotKey(1, kAlt, 'W', error_)) << error_;
  Press({VK_LMENU, 'Q'});
  Press({VK_LMENU, 'W'});
  EXPECT_TRUE(presses_.Become({1})) << ::testing::PrintToString(presses_.Ids());

  // A new handler takes the later presses. It releases and registers its key again, as
  // a hot key that passes its press on does, on the desktop's thread.
  Presses later;
  std::function<void(int)> record = later.Handler();
  desktop_.SetHotKeyHandler([&](int id) {
    std::string error;
    bool again = desktop_.UnregisterHotKey(id) && desktop_.RegisterHotKey(id, kAlt, 'W', error);
    record(again ? id : -id);
  });
  // Pressed again once the handler is done: meanwhile the key is not registered.
  Press({VK_LMENU, 'W'});
  ASSERT_TRUE(later.Become({1})) << ::testing::PrintToString(later.Ids());
  Press({VK_LMENU, 'W'});
  EXPECT_TRUE(later.Become({1, 1})) << ::testing::PrintToString(later.Ids());
  EXPECT_EQ(presses_.Ids(), std::vector<int>{1});
  desktop_.SetHotKeyHandler({});  // before the handler's captures go
}

// Registrations from other threads wait for the desktop's thread, which also runs the
// handler: presses fire while other threads register, release and replace the handler,
// while the handler itself registers, and while a recording hooks the same keys.
TEST_F(Win32HotKeys, PressesFireWhileOtherThreadsChangeTheRegistrations) {
  std::atomic<int> fired{0};
  ASSERT_TRUE(desktop_.RegisterHotKey(1, 0, VK_F11, error_)) << error_;
  desktop_.SetHotKeyHandler([&](int id) {
    std::string ignored;
    if (id == 1) desktop_.RegisterHotKey(50, kAlt, 'X', ignored);
    desktop_.UnregisterHotKey(50);
    ++fired;
  });
  constexpr int kPresses = 40;
  std::atomic<int> failures{0};
  std::thread presser([&] {
    for (int i = 0; i < kPresses; ++i) Press({VK_F11});
  });
  std::thread changer([&] {
    std::string error;
    for (int i = 0; i < kPresses; ++i) {
      uint32_t vk = 'A' + static_cast<uint32_t>(i % 20);
      if (!desktop_.RegisterHotKey(100 + i, kControl | kShift, vk, error)) ++failures;
      if (!desktop_.UnregisterHotKey(100 + i)) ++failures;
      if (i % 10 == 0) {
        desktop_.SetHotKeyHandler([&](int) {
          desktop_.UnregisterHotKey(50);
          ++fired;
        });
      }
    }
  });
  std::thread recorder([&] {
    std::string error;
    platform::JournalServices* journal = desktop_.Journal();
    if (!journal->StartRecording(error)) ++failures;
    for (int i = 0; i < 20; ++i) journal->TakeRecorded();
    journal->StopRecording();
  });
  presser.join();
  changer.join();
  recorder.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(testing::PumpUntil([&] { return fired.load() == kPresses; })) << fired.load();
  desktop_.SetHotKeyHandler({});
}

}  // namespace
}  // namespace kestrix::win32
