// Global hot keys of the simulated desktop.
#include <gtest/gtest.h>

#include <vector>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::mod::kAlt;
using platform::mod::kControl;
using platform::mod::kShift;

// Every test starts with a fresh desktop whose handler appends the id of the fired key to fired.
// Comparing that vector therefore checks which presses matched and in what order.
class SimHotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d.SetHotKeyHandler([this](int id) { fired.push_back(id); });
  }
  SimDesktop d{testing::Load("{}")};
  std::vector<int> fired;
  std::string error;
};

TEST_F(SimHotKeysTest, PressFiresTheKeyWithExactlyItsModifiers) {
  ASSERT_TRUE(d.RegisterHotKey(7, kControl | kShift, 'K', error)) << error;
  ASSERT_TRUE(d.RegisterHotKey(8, 0, 0x70, error)) << error;
  EXPECT_TRUE(d.PressHotKey(kControl | kShift, 'K'));
  EXPECT_FALSE(d.PressHotKey(kControl, 'K')) << "a modifier missing";
  EXPECT_FALSE(d.PressHotKey(kControl | kShift | kAlt, 'K')) << "a modifier more";
  EXPECT_TRUE(d.PressHotKey(0, 0x70));
  EXPECT_EQ(fired, (std::vector<int>{7, 8}));
}

TEST_F(SimHotKeysTest, TakenKeysAndIdsFailAndLeaveNothingRegistered) {
  ASSERT_TRUE(d.RegisterHotKey(1, kAlt, 'Q', error));
  EXPECT_FALSE(d.RegisterHotKey(2, kAlt, 'Q', error)) << "the same key under another id";
  EXPECT_EQ(error, "Hot key is already registered.");
  // Alt+W itself is free, so only the used id 1 can cause this refusal. The press of Alt+W further
  // down then proves that the failed call registered nothing.
  EXPECT_FALSE(d.RegisterHotKey(1, kAlt, 'W', error)) << "an id in use";
  // Marks Ctrl+E as held outside this desktop's own registrations. Id 3 is unused, so the key
  // alone makes the next call fail, and the same call succeeds once the mark is removed.
  d.TakeHotKeyElsewhere(kControl, 'E', true);
  EXPECT_FALSE(d.RegisterHotKey(3, kControl, 'E', error)) << "another program's key";
  EXPECT_FALSE(d.RegisterHotKey(4, 0x100, 'R', error)) << "an unknown modifier";
  EXPECT_EQ(error, "The parameter is incorrect.");
  EXPECT_FALSE(d.PressHotKey(kAlt, 'W'));
  EXPECT_FALSE(d.PressHotKey(kControl, 'E'));
  EXPECT_TRUE(fired.empty());
  d.TakeHotKeyElsewhere(kControl, 'E', false);
  EXPECT_TRUE(d.RegisterHotKey(3, kControl, 'E', error)) << "let go by the other program";
}

TEST_F(SimHotKeysTest, UnregisterReleasesTheKeyAndItsId) {
  ASSERT_TRUE(d.RegisterHotKey(1, kAlt, 'Q', error));
  EXPECT_TRUE(d.UnregisterHotKey(1));
  EXPECT_FALSE(d.UnregisterHotKey(1));
  EXPECT_FALSE(d.PressHotKey(kAlt, 'Q'));
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(d.RegisterHotKey(1, kAlt, 'Q', error)) << "the id and the key are free again";
}

TEST_F(SimHotKeysTest, TheHandlerMayCallTheDesktop) {
  ASSERT_TRUE(d.RegisterHotKey(1, 0, 'Z', error));
  // Replaces the handler from SetUp with one that calls back into the desktop while PressHotKey is
  // still running, which would hang if the press held a non-recursive lock around the callback. A
  // failed unregistration would record -1. The second press finds no key, so fired keeps a single
  // entry.
  d.SetHotKeyHandler([this](int id) { fired.push_back(d.UnregisterHotKey(id) ? id : -1); });
  EXPECT_TRUE(d.PressHotKey(0, 'Z'));
  EXPECT_FALSE(d.PressHotKey(0, 'Z'));
  EXPECT_EQ(fired, (std::vector<int>{1}));
}

}  // namespace
}  // namespace kestrix::sim
