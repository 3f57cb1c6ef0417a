// Key holders: threads that repeat a held key every 15 ms and deliver its key-up when
// they are told to let go, when their hold time is over, or when the script that holds
// them ends by any path. Timing runs in virtual time: a holder alone on its clock
// repeats at exact 15 ms steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/key_holders.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

constexpr uint32_t kDown = 256, kUp = 257, kChar = 258;

size_t CountOf(const std::vector<Message>& messages, uint32_t msg, uint32_t wparam) {
  size_t n = 0;
  for (const Message& m : messages) n += m.msg == msg && m.wparam == wparam;
  return n;
}

// The last key-down or key-up message of one key; 0 when there is none.
uint32_t LastKeyMessage(const std::vector<Message>& messages, uint32_t key) {
  uint32_t last = 0;
  for (const Message& m : messages) {
    if ((m.msg == kDown || m.msg == kUp) && m.wparam == key) last = m.msg;
  }
  return last;
}

// The flags of the last system key event of one key.
std::optional<uint32_t> LastKeyFlags(const std::vector<KeyEvent>& keys, uint32_t vk) {
  std::optional<uint32_t> last;
  for (const KeyEvent& k : keys) {
    if (k.vk == vk) last = k.flags;
  }
  return last;
}

TEST(TimerThreadTest, RepeatsEvery15MsForItsHoldTimeThenReleases) {
  InputHarness h;
  const uint32_t param = (0x3Bu << 16) | 3;
  {
    TTimerThread holder(h.desktop(), HeldKeyMessages{kClient, 0x70, 0, param, 150, false});
    holder.Start();
    ASSERT_TRUE(Eventually([&] { return holder.Finished(); }));
  }
  std::vector<Message> expected(10, Message{"post", kDown, 0x70, param});
  expected.push_back({"post", kUp, 0x70, param + 0xC0000000u});
  EXPECT_EQ(h.Messages(), expected);
}

TEST(TimerThreadTest, SynchronousHolderRepeatsTheCharacter) {
  InputHarness h;
  const uint32_t param = (0x1Eu << 16) | 3;
  {
    TTimerThread holder(h.desktop(), HeldKeyMessages{kClient, 0x41, 'A', param, 30, true});
    holder.Start();
    ASSERT_TRUE(Eventually([&] { return holder.Finished(); }));
  }
  const Message down{"send", kDown, 0x41, param};
  const Message character{"send", kChar, 'A', param + 0xC0000000u};
  EXPECT_EQ(h.Messages(),
            (std::vector<Message>{
                down, character, down, character, {"send", kUp, 0x41, param + 0xC0000000u}}));
}

TEST(TimerThreadTest, HoldsUntilToldToLetGo) {
  InputHarness h;
  auto holder = std::make_unique<TTimerThread>(
      h.desktop(), HeldKeyMessages{kClient, 0x70, 0, (0x3Bu << 16) | 3, 0, false});
  holder->Start();
  ASSERT_TRUE(Eventually([&] { return CountOf(h.Messages(), kDown, 0x70) >= 20; }));
  EXPECT_FALSE(holder->Finished());
  holder->StopAndJoin();
  EXPECT_TRUE(holder->Finished());
  std::vector<Message> messages = h.Messages();
  EXPECT_EQ(CountOf(messages, kUp, 0x70), 1u);
  EXPECT_EQ(messages.back().msg, kUp);
}

TEST(TimerThreadExTest, RepeatsTheListPressedThenReleasesIt) {
  InputHarness h;
  std::atomic<bool> ownerStop{false};
  {
    // Each repetition takes the key's 1 ms and the 15 ms sleep: 0, 16 and 32 are before 45.
    TTimerThreadEx holder(h.desktop(), "^{F1}", ownerStop, 0, 45);
    holder.Start();
    ASSERT_TRUE(Eventually([&] { return holder.Finished(); }));
  }
  const KeyEvent ctrlDown{0x11, 0x1D, 0}, ctrlUp{0x11, 0x1D, 2};
  const KeyEvent f1Down{0x70, 0x3B, 0}, f1Up{0x70, 0x3B, 2};
  EXPECT_EQ(h.Keys(), (std::vector<KeyEvent>{ctrlDown, f1Down, ctrlUp, ctrlDown, f1Down, ctrlUp,
                                             ctrlDown, f1Down, ctrlUp, ctrlDown, f1Up, ctrlUp}));
  EXPECT_TRUE(h.ModifiersUp());
  EXPECT_EQ(h.desktop().GetAsyncKeyState(0x70), 0);
}

std::unique_ptr<TTimerThread> Holder(InputHarness& h, uint32_t key, int32_t holdMs) {
  return std::make_unique<TTimerThread>(h.desktop(),
                                        HeldKeyMessages{kClient, key, 0, 3, holdMs, false});
}

TEST(KeyHolderSlotsTest, FinishedHolderFreesItsSlot) {
  InputHarness h;
  KeyHolderSlots slots;
  for (size_t i = 0; i < kHeldKeySlotCount; ++i) {
    slots.Start(HolderFamily::Keys, i, Holder(h, 0x70 + static_cast<uint32_t>(i), i == 3 ? 15 : 0));
  }
  // The holder with a hold time finishes and its slot is the free one; list slots are apart.
  ASSERT_TRUE(Eventually([&] { return slots.FreeSlot(HolderFamily::Keys) == 3u; }));
  EXPECT_EQ(slots.FreeSlot(HolderFamily::KeyLists), 0u);
  slots.Start(HolderFamily::Keys, 3, Holder(h, 0x73, 0));
  EXPECT_EQ(slots.FreeSlot(HolderFamily::Keys), std::nullopt);
  EXPECT_TRUE(slots.Release(HolderFamily::Keys, 0x75));
  EXPECT_FALSE(slots.Release(HolderFamily::Keys, 0x75));
  EXPECT_EQ(slots.FreeSlot(HolderFamily::Keys), 5u);
  slots.ReleaseAll();
  std::vector<Message> messages = h.Messages();
  EXPECT_EQ(CountOf(messages, kUp, 0x73), 2u);
  for (uint32_t key : {0x70u, 0x75u, 0x79u}) EXPECT_EQ(CountOf(messages, kUp, key), 1u);
}

TEST(HeldKeyCommandTest, SendUpWaitsForTheKeyUp) {
  InputHarness h;
  h.Run({"send_down F1", "wait 30", "send_up F1", "msg released", "end_script"});
  std::vector<nlohmann::json> lines = h.trace->Lines({"post", "foreground"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["lparam"], (0x3Bu << 16) | 1);  // the first key-down is a first press
  size_t keyUp = lines.size(), shown = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]["op"] == "post" && lines[i]["msg"] == kUp) keyUp = i;
    if (lines[i]["op"] == "foreground" && shown == lines.size()) shown = i;
  }
  EXPECT_LT(keyUp, shown);
  EXPECT_EQ(keyUp, shown - 1);  // nothing repeats after the key-up
}

TEST(HeldKeyCommandTest, EleventhKeyIsRefusedAndNeverGoesDown) {
  InputHarness h;
  std::vector<std::string> script;
  for (int n = 1; n <= 11; ++n) script.push_back("send_down F" + std::to_string(n));
  script.push_back("end_script");
  h.Run(script);
  EXPECT_EQ(h.host.Texts("log"), std::vector<std::string>{"exceeded the number of keystrokes"});
  std::vector<Message> messages = h.Messages();
  EXPECT_EQ(CountOf(messages, kDown, 0x7A), 0u);
  for (uint32_t key = 0x70; key < 0x7A; ++key) {
    EXPECT_EQ(LastKeyMessage(messages, key), kUp) << key;
  }
}

// sendex_down takes a last whole number as its hold time, not as keys to press.
TEST(HeldKeyCommandTest, SendExDownHoldTimeIsNoKey) {
  InputHarness h;
  h.Run({"sendex_down {F2} 40", "wait 100", "sendex_up {F2}", "end_script"});
  std::vector<KeyEvent> keys = h.Keys();
  ASSERT_FALSE(keys.empty());
  for (const KeyEvent& k : keys) EXPECT_EQ(k.vk, 0x71u);
  EXPECT_EQ(LastKeyFlags(keys, 0x71), 2u);
}

// Every way a script ends lets go of every held key and modifier.
enum class ExitPath { EndScript, ErrorStop, Stop, Shutdown };

class HeldKeyExitTest : public ::testing::TestWithParam<ExitPath> {};

const std::vector<std::string> kHolding = {"send_down F1", "sendex_down ^{F2}", "send217_down A"};

TEST_P(HeldKeyExitTest, ReleasesEveryHeldKey) {
  auto trace = std::make_shared<LockedTrace>();
  auto h = std::make_unique<InputHarness>(kClientScenario, trace);
  std::vector<std::string> script = kHolding;
  const ExitPath path = GetParam();
  if (path == ExitPath::EndScript) script.insert(script.end(), {"wait 50", "end_script"});
  if (path == ExitPath::ErrorStop) script.insert(script.end(), {"wait 50", "readmem"});
  if (path == ExitPath::Stop || path == ExitPath::Shutdown) {
    script.insert(script.end(), {":loop", "goto loop"});
  }
  ASSERT_TRUE(h->Start(script));
  if (path == ExitPath::Stop || path == ExitPath::Shutdown) {
    // The last holder of the script repeats: all three are held.
    ASSERT_TRUE(Eventually([&] { return CountOf(h->Messages(), kDown, 0x41) >= 3; }));
  }
  if (path == ExitPath::Stop) StopRunner(h->Runner(), h->controls);
  if (path == ExitPath::Shutdown) {
    h.reset();
  } else {
    ASSERT_TRUE(h->WaitIdle());
    EXPECT_TRUE(h->ModifiersUp());
    EXPECT_EQ(h->desktop().GetAsyncKeyState(0x71), 0);
  }
  std::vector<Message> messages;
  for (const nlohmann::json& j : trace->Lines({"post", "send"})) {
    messages.push_back({j["op"], j["msg"], j["wparam"], j["lparam"]});
  }
  EXPECT_EQ(LastKeyMessage(messages, 0x70), kUp);
  EXPECT_EQ(LastKeyMessage(messages, 0x41), kUp);
  std::vector<KeyEvent> keys;
  for (const nlohmann::json& j : trace->Lines({"key"}))
    keys.push_back({j["vk"], j["scan"], j["flags"]});
  EXPECT_EQ(LastKeyFlags(keys, 0x71), 2u);
  EXPECT_EQ(LastKeyFlags(keys, 0x11), 2u);
}

std::string PathName(const ::testing::TestParamInfo<ExitPath>& info) {
  static const char* const kNames[] = {"EndScript", "ErrorStop", "Stop", "Shutdown"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, HeldKeyExitTest,
                         ::testing::Values(ExitPath::EndScript, ExitPath::ErrorStop, ExitPath::Stop,
                                           ExitPath::Shutdown),
                         PathName);

}  // namespace
}  // namespace kestrix::testing
