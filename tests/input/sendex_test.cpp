// System-wide key input: SendKeysEx's key events, modifiers and layout switches, read
// from the trace of the simulated desktop, and the sendex command's key list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "input/send_keys_ex.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

using Keys = std::vector<KeyEvent>;

struct SendExCase {
  const char* name;
  std::string list;
  SendExMode mode;
  Keys keys;
  int result;
};

class SendKeysExTest : public ::testing::TestWithParam<SendExCase> {};

TEST_P(SendKeysExTest, KeyEventsAndModifiers) {
  const SendExCase& c = GetParam();
  InputHarness h;
  EXPECT_EQ(SendKeysEx(h.desktop(), c.list, 0, nullptr, c.mode), c.result);
  EXPECT_EQ(h.Keys(), c.keys);
  EXPECT_TRUE(h.ModifiersUp());
  EXPECT_TRUE(h.Messages().empty());
}

constexpr auto kBoth = SendExMode::PressAndRelease;

INSTANTIATE_TEST_SUITE_P(
    Lists, SendKeysExTest,
    ::testing::Values(
        SendExCase{"CtrlA",
                   "^{A}",
                   kBoth,
                   {{0x11, 0x1D, 0}, {0x41, 0x1E, 0}, {0x41, 0x1E, 2}, {0x11, 0x1D, 2}},
                   0},
        // Under a Shift prefix the key goes as an extended key.
        SendExCase{"ShiftEnd",
                   "~{end}",
                   kBoth,
                   {{0x10, 0x2A, 0}, {0x23, 0x4F, 1}, {0x23, 0x4F, 2}, {0x10, 0x2A, 2}},
                   0},
        SendExCase{"AltF4",
                   "@{F4}",
                   kBoth,
                   {{0x12, 0x38, 0}, {0x73, 0x3E, 0}, {0x73, 0x3E, 2}, {0x12, 0x38, 2}},
                   0},
        // A character's own shift state presses Shift around it, without the extended flag.
        SendExCase{"ShiftedCharacter",
                   "A",
                   kBoth,
                   {{0x10, 0x2A, 0}, {0x41, 0x1E, 0}, {0x41, 0x1E, 2}, {0x10, 0x2A, 2}},
                   0},
        // A named character row is taken as a virtual key as it stands: "-" is 0x2D.
        SendExCase{
            "NamedCharacterAsVirtualKey", "{-}", kBoth, {{0x2D, 0x52, 0}, {0x2D, 0x52, 2}}, 0},
        SendExCase{
            "EmptyListReleasesModifiers",
            "",
            kBoth,
            {{0xA1, 0x36, 3}, {0x10, 0x2A, 0}, {0x10, 0x2A, 2}, {0x11, 0x1D, 2}, {0x12, 0x38, 2}},
            0},
        SendExCase{"UnknownNameEndsTheList",
                   "a{bogus}b",
                   kBoth,
                   {{0x41, 0x1E, 0}, {0x41, 0x1E, 2}},
                   kSendExUnknownName},
        // A prefix left pending by a bad name or by the list's end is let go.
        SendExCase{"PrefixBeforeBadNameReleased",
                   "^{bogus}",
                   kBoth,
                   {{0x11, 0x1D, 0}, {0x11, 0x1D, 2}},
                   kSendExUnknownName},
        SendExCase{"TrailingPrefixReleased", "^", kBoth, {{0x11, 0x1D, 0}, {0x11, 0x1D, 2}}, 0},
        SendExCase{"PressOnly", "{F1}", SendExMode::PressOnly, {{0x70, 0x3B, 0}}, 0},
        SendExCase{"ReleaseOnly", "{F1}", SendExMode::ReleaseOnly, {{0x70, 0x3B, 2}}, 0},
        SendExCase{"PressOnlyStillReleasesPrefix",
                   "^{F1}",
                   SendExMode::PressOnly,
                   {{0x11, 0x1D, 0}, {0x70, 0x3B, 0}, {0x11, 0x1D, 2}},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendKeysExLayoutTest, SwitchesToNextLayoutAndBack) {
  InputHarness h;
  EXPECT_EQ(SendKeysEx(h.desktop(), Utf8ToCp1251("я"), 0, nullptr, kBoth), 0);
  EXPECT_EQ(h.Layouts(), (std::vector<std::string>{"00000419", "00000409"}));
  EXPECT_EQ(h.Keys(), (Keys{{0x5A, 0x2C, 0}, {0x5A, 0x2C, 2}}));
}

TEST(SendKeysExStopTest, StopFlagEndsListAfterCharacter) {
  InputHarness h;
  EXPECT_EQ(SendKeysEx(
                h.desktop(), "^ab", 0, [] { return true; }, kBoth),
            0);
  // The Ctrl prefix was pressed by the first character and is let go on the way out.
  EXPECT_EQ(h.Keys(), (Keys{{0x11, 0x1D, 0}, {0x11, 0x1D, 2}}));
}

TEST(SendKeysExPauseTest, OneMillisecondPlusPausePerKey) {
  InputHarness h;
  uint64_t before = h.virtualClock.NowMs();
  SendKeysEx(h.desktop(), "ab{F1}", 20, nullptr, kBoth);
  EXPECT_EQ(h.virtualClock.NowMs() - before, 3u * (1 + 20));
}

TEST(SendKeysExIdentityTest, CrcOfTheListWithoutFinalInversion) {
  // CRC-32 of "123456789" is 0xCBF43926 with the final inversion; without it, its complement.
  EXPECT_EQ(KeyListIdentity("123456789"), ~0xCBF43926u);
  EXPECT_EQ(KeyListIdentity(""), 0xFFFFFFFFu);
}

// Braces are set apart while variables are substituted, so "{$k}" names the key in $k.
TEST(SendExCommandTest, VariableInsideBraces) {
  InputHarness h;
  h.Run({"set $k F1", "sendex ~{$k}", "end_script"});
  EXPECT_EQ(h.Keys(), (Keys{{0x10, 0x2A, 0}, {0x70, 0x3B, 1}, {0x70, 0x3B, 2}, {0x10, 0x2A, 2}}));
}

TEST(SendExCommandTest, ScriptPauseComesFromTheSetting) {
  InputHarness h;
  h.options.sendExDelayDefault = 30;
  h.Run({"sendex ab", "msg timer", "end_script"});
  std::vector<std::string> shown = h.host.Texts("message_box");
  ASSERT_EQ(shown.size(), 1u);
  // 1 ms before the list, then 1 ms and the pause for each of the two keys.
  EXPECT_GE(StrToInt64Def(shown[0], -1), 1 + 2 * 31);
  EXPECT_LT(StrToInt64Def(shown[0], -1), 1 + 2 * 31 + 10);
}

}  // namespace
}  // namespace kestrix::testing
