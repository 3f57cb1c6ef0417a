// The message-based key commands (send, send217, say) run through the real runner: what
// reaches the work window, with which scan codes and modifiers, read from the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "input/keyboard_layouts.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

using Messages = std::vector<Message>;
using Keys = std::vector<KeyEvent>;

constexpr uint32_t kDown = 256, kUp = 257, kChar = 258;

uint32_t Press(uint32_t scan) {
  return (scan << 16) | 1;
}
uint32_t Release(uint32_t scan) {
  return (scan << 16) | 0xC0000001u;
}

Messages Posted(uint32_t key, uint32_t scan) {
  return {{"post", kDown, key, Press(scan)}, {"post", kUp, key, Release(scan)}};
}

// A character typed as text: key-down, character and key-up, sent.
Messages Typed(char c, uint32_t key, uint32_t scan) {
  return {{"send", kDown, key, Press(scan)},
          {"send", kChar, static_cast<unsigned char>(c), Release(scan)},
          {"send", kUp, key, Release(scan)}};
}

Messages Join(std::initializer_list<Messages> parts) {
  Messages all;
  for (const Messages& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The system Shift around a shifted character of typed text: the right Shift down, and
// after the key the right Shift up (extended) and the generic Shift down and up.
const Keys kShiftAround = {{0xA1, 0x36, 0}, {0xA1, 0x36, 3}, {0x10, 0x2A, 0}, {0x10, 0x2A, 2}};

struct SendCase {
  const char* name;
  std::string line;
  Messages messages;
  Keys keys;
};

class SendTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendTest, DeliversMessagesWithScanCodes) {
  InputHarness h;
  h.Run({GetParam().line, "end_script"});
  EXPECT_EQ(h.Messages(), GetParam().messages);
  EXPECT_EQ(h.Keys(), GetParam().keys);
  EXPECT_TRUE(h.Layouts().empty());
  EXPECT_TRUE(h.ModifiersUp());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SendTest,
    ::testing::Values(
        SendCase{"VirtualKeyPosted", "send F1", Posted(0x70, 0x3B), {}},
        SendCase{"BracedKey", "send {F1}", Posted(0x70, 0x3B), {}},
        SendCase{"LowerCaseName", "send f1", Posted(0x70, 0x3B), {}},
        SendCase{"SpacesInsideBraces", "send { num_4 }", Posted(0x64, 0x4B), {}},
        // Character rows go through the layout: "A" is Shift+A's value, shift state kept.
        SendCase{"CharacterKeyWithShiftState", "send A", Posted(0x141, 0x1E), {}},
        SendCase{"DigitKey", "send 1", Posted(0x31, 0x02), {}},
        SendCase{"SeveralKeys", "send F1 F2", Join({Posted(0x70, 0x3B), Posted(0x71, 0x3C)}), {}},
        // send217 sends synchronously, the named value itself, with its character.
        SendCase{"Send217WithCharacter",
                 "send217 A",
                 {{"send", kDown, 0x41, Press(0x1E)},
                  {"send", kChar, 'A', Release(0x1E)},
                  {"send", kUp, 0x41, Release(0x1E)}},
                 {}},
        SendCase{"Send217NoCharacterForF1",
                 "send217 F1",
                 {{"send", kDown, 0x70, Press(0x3B)}, {"send", kUp, 0x70, Release(0x3B)}},
                 {}},
        SendCase{"WordThatIsNoKeyIsTyped",
                 "send hi",
                 Join({Typed('h', 0x48, 0x23), Typed('i', 0x49, 0x17)}),
                 {}},
        SendCase{"KeyThenText",
                 "send {F1} hi",
                 Join({Posted(0x70, 0x3B), Typed('h', 0x48, 0x23), Typed('i', 0x49, 0x17)}),
                 {}},
        // With a third parameter the number is no pause but the start of the text.
        SendCase{"NumberWithThirdWordIsText", "send F1 10 F",
                 Join({Posted(0x70, 0x3B), Typed('1', 0x31, 0x02), Typed('0', 0x30, 0x0B),
                       Typed(' ', 0x20, 0x39), Typed('F', 0x146, 0x21)}),
                 kShiftAround},
        SendCase{"UpWithoutHolderSendsNothing", "send_up F1", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendVariableTest, SubstitutedBeforeLookup) {
  InputHarness h;
  h.Run({"set $k F2", "send $k", "end_script"});
  EXPECT_EQ(h.Messages(), Posted(0x71, 0x3C));
}

TEST(SendPauseTest, SecondWordAloneIsAPause) {
  InputHarness h;
  h.Run({"send F1 100", "msg timer", "end_script"});
  EXPECT_EQ(h.Messages(), Posted(0x70, 0x3B));
  std::vector<std::string> shown = h.host.Texts("message_box");
  ASSERT_EQ(shown.size(), 1u);
  int64_t waited = StrToInt64Def(shown[0], -1);
  EXPECT_GE(waited, 100);
  EXPECT_LT(waited, 110);
}

// Cyrillic text: the characters the active layout lacks switch to the other layout for
// the text, and back after it.
struct LayoutCase {
  const char* name;
  const char* activeLayout;
  const char* textUtf8;
  Messages messages;
  std::vector<std::string> layouts;
};

class SendLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

std::string WithLayout(const char* layout) {
  std::string json = kClientScenario;
  json.replace(json.find("00000409"), 8, layout);
  return json;
}

TEST_P(SendLayoutTest, SwitchesForMissingCharacters) {
  const LayoutCase& c = GetParam();
  InputHarness h(WithLayout(c.activeLayout));
  h.Run({"send " + Utf8ToCp1251(c.textUtf8), "end_script"});
  EXPECT_EQ(h.Messages(), c.messages);
  EXPECT_EQ(h.Layouts(), c.layouts);
  EXPECT_EQ(h.desktop().ActiveLayout(), c.activeLayout);
}

const std::string kPr = Utf8ToCp1251("пр");

INSTANTIATE_TEST_SUITE_P(
    Layouts, SendLayoutTest,
    ::testing::Values(LayoutCase{"CyrillicUnderUs",
                                 "00000409",
                                 "пр",
                                 Join({Typed(kPr[0], 0x47, 0x22), Typed(kPr[1], 0x48, 0x23)}),
                                 {"00000419", "00000409"}},
                      LayoutCase{"CyrillicUnderRussian",
                                 "00000419",
                                 "пр",
                                 Join({Typed(kPr[0], 0x47, 0x22), Typed(kPr[1], 0x48, 0x23)}),
                                 {}},
                      LayoutCase{"LatinUnderRussian",
                                 "00000419",
                                 "hi",
                                 Join({Typed('h', 0x48, 0x23), Typed('i', 0x49, 0x17)}),
                                 {"00000409", "00000419"}},
                      // The second switch brings the US layout back, so none is left to undo.
                      LayoutCase{"MixedUnderUs",
                                 "00000409",
                                 "пh",
                                 Join({Typed(kPr[0], 0x47, 0x22), Typed('h', 0x48, 0x23)}),
                                 {"00000419", "00000409"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SayTest : public ::testing::Test {
 protected:
  void TearDown() override { SetSecondLayout(std::nullopt); }
};

// say types character messages whose scan code is that of the upper-case character, then
// Enter, in SecondLayout (value "2" of the user's layout list here).
TEST_F(SayTest, TypesCharactersAndEnterInSecondLayout) {
  InputHarness h;
  h.Run({"say ab", "end_script"});
  EXPECT_EQ(h.Messages(), (Messages{{"send", kChar, 'a', Release(0x1E)},
                                    {"send", kChar, 'b', Release(0x30)},
                                    {"send", kChar, 13, 0}}));
  EXPECT_EQ(h.Layouts(), (std::vector<std::string>{"00000419", "00000409"}));
}

TEST_F(SayTest, NoSwitchWhenSecondLayoutIsActive) {
  InputHarness h(WithLayout("00000419"));
  h.Run({"say " + Utf8ToCp1251("Да"), "end_script"});
  std::string da = Utf8ToCp1251("Да");
  ASSERT_EQ(h.Messages().size(), 3u);
  EXPECT_EQ(h.Messages()[0].wparam, static_cast<unsigned char>(da[0]));
  EXPECT_EQ(h.Messages()[1].wparam, static_cast<unsigned char>(da[1]));
  EXPECT_TRUE(h.Layouts().empty());
}

TEST_F(SayTest, LayoutChosenAtStartUpWins) {
  SetSecondLayout("00000409");
  InputHarness h;
  h.Run({"say a", "end_script"});
  EXPECT_TRUE(h.Layouts().empty());
}

}  // namespace
}  // namespace kestrix::testing
