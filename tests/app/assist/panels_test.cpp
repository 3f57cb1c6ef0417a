/*
 * Checks the assist helpers from outside: some are run on given inputs and compared with the
 * expected results, others act on a simulated desktop whose trace shows what was posted or sent. A
 * SimClient carries that trace, and Take hands out just the lines added since its last call, so a
 * test acts first and compares afterwards. Pauses go to a callback, which lets a test record the
 * milliseconds, count the calls or look at the state in mid-action without waiting. PostedChars
 * and Msg build the expected lines in the format of the trace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/assist/alarm_clock.h"
#include "app/assist/auto_move.h"
#include "app/assist/control_panels.h"
#include "app/assist/macro_typing.h"
#include "app/assist/page_watch.h"
#include "app/assist/status_line.h"
#include "app/assist/tool_placement.h"
#include "app/assist/typing.h"
#include "input/keyboard_layouts.h"
#include "sim_window.h"

namespace kestrix::assist {
namespace {

using testing::kClient;
using testing::Msg;
using testing::SimClient;
using Lines = std::vector<std::string>;

// The character messages of a macro line as the bar posts them.
Lines PostedChars(SimClient& client, const std::string& text) {
  Lines lines;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // The mapped key code goes into the bits from 16 up and the released-key flags are added to
    // it. Msg later cuts the result to 32 unsigned bits, as the trace prints it.
    const int64_t lparam =
        static_cast<int64_t>(client.desktop.MapVirtualKey(code, 0)) << 16 | kReleasedKeyFlags;
    lines.push_back(Msg("post", 258, code, lparam));
  }
  return lines;
}

// Only the window messages of a trace (the layout switches and the foreground are traced
// as well).
Lines MessagesOnly(const Lines& lines) {
  Lines messages;
  for (const std::string& line : lines) {
    // The quotes are part of the search, so the key of a message line matches and a value that
    // merely contains the letters does not.
    if (line.find("\"msg\"") != std::string::npos) messages.push_back(line);
  }
  return messages;
}

// A bare number is milliseconds, and a unit in either case multiplies it: 3m is 3 * 60000 =
// 180000. Empty text counts as no pause, while an unknown unit, a unit without a number and a
// negative number give no value.
TEST(MacroPauseTest, PauseTextsInMilliseconds) {
  struct Case {
    const char* text;
    std::optional<int64_t> ms;
  };
  const Case cases[] = {{"", 0},
                        {"0", 0},
                        {"800", 800},
                        {"2S", 2000},
                        {"2s", 2000},
                        {"3m", 180000},
                        {"1H", 3600000},
                        {"2X", std::nullopt},
                        {"S", std::nullopt},
                        {"-5", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseMacroPause(c.text), c.ms) << c.text;
}

TEST(MacroTypingTest, LinesAreTypedWithEnterAndPausedBetween) {
  SimClient client;
  MacroButton macro;
  macro.pause = "2S";
  // The empty middle string adds neither an Enter nor a pause, so three strings give two typed
  // lines and a single wait of 2000.
  macro.strings = {"hi", "", "yo"};
  std::vector<int64_t> waits;
  EXPECT_EQ(TypeMacro(client.desktop, kClient, macro, [&](int64_t ms) { waits.push_back(ms); }),
            MacroOutcome::Typed);
  Lines expected = PostedChars(client, "hi");
  expected.push_back(Msg("post", 258, 13, 0));
  for (const std::string& line : PostedChars(client, "yo")) expected.push_back(line);
  expected.push_back(Msg("post", 258, 13, 0));
  EXPECT_EQ(MessagesOnly(client.Take()), expected);
  EXPECT_EQ(waits, std::vector<int64_t>{2000});
  EXPECT_EQ(client.desktop.GetForegroundWindow(), kClient);
}

TEST(MacroTypingTest, TheThirdLineAloneIsTypedWithoutAPause) {
  SimClient client;
  MacroButton macro;
  macro.enter = false;
  macro.strings = {"", "", "go"};
  // Counting the calls shows that the wait is not even called with zero when nothing was typed
  // before the line.
  int waits = 0;
  TypeMacro(client.desktop, kClient, macro, [&](int64_t) { ++waits; });
  EXPECT_EQ(MessagesOnly(client.Take()), PostedChars(client, "go"));
  EXPECT_EQ(waits, 0);
}

TEST(MacroTypingTest, TheLayoutTheUserHadComesBackAfterTyping) {
  SimClient client;
  ASSERT_TRUE(client.desktop.ActivateLayout("00000407"));
  // The second layout differs from the active one, so typing has to switch to it and then back to
  // 00000407.
  SetSecondLayout("00000419");
  MacroButton macro;
  macro.strings = {"privet", "", ""};
  macro.pause = "0";
  EXPECT_EQ(TypeMacro(client.desktop, kClient, macro, [](int64_t) {}), MacroOutcome::Typed);
  // The second layout is set by a free function and belongs to no client, so it would outlive this
  // test. Clearing it before the checks keeps it out of the tests that run later.
  SetSecondLayout(std::nullopt);
  EXPECT_EQ(client.desktop.ActiveLayout(), "00000407");
  bool switched = false;
  // The whole trace is searched, because MessagesOnly would drop the layout switches.
  for (const std::string& line : client.Take())
    switched |= line.find("00000419") != std::string::npos;
  EXPECT_TRUE(switched) << "the line is typed in the second layout";
}

TEST(MacroTypingTest, NoWindowOrABadPauseTypesNothing) {
  SimClient client;
  MacroButton macro;
  macro.strings = {"hello", "again", ""};
  auto noWait = [](int64_t) {};
  EXPECT_EQ(TypeMacro(client.desktop, 0, macro, noWait), MacroOutcome::NoWindow);
  // Not even "hello" may be posted, though the pause would come after it: the pause text has to be
  // parsed before the first character is typed. The one Take below covers both refused calls.
  macro.pause = "5Q";
  EXPECT_EQ(TypeMacro(client.desktop, kClient, macro, noWait), MacroOutcome::BadPause);
  EXPECT_TRUE(MessagesOnly(client.Take()).empty());
}

// The width is divided by 67 and rounded down: 1024 gives 15, 1920 would give 28 and is held at
// 22, and 60 has no room for one button.
TEST(MacroTypingTest, TheBarHoldsOneButtonPer67PixelsUpTo22) {
  EXPECT_EQ(MacroButtonCount(1024), 15);
  EXPECT_EQ(MacroButtonCount(1920), 22);
  EXPECT_EQ(MacroButtonCount(60), 0);
}

// The speed word goes before the direction, except that Normal adds nothing and Stop ignores the
// speed. A pet command has the prefix "all" unless another is given or the prefix is turned off,
// and the suffix is added when its flag is set.
TEST(ControlPanelsTest, CommandsAreSpokenAsThePanelsCompose) {
  EXPECT_EQ(ShipCommand("Forward", ShipSpeed::Full), "Full Forward");
  EXPECT_EQ(ShipCommand("Back Left", ShipSpeed::Slow), "Slow Back Left");
  EXPECT_EQ(ShipCommand("Forward", ShipSpeed::Normal), "Forward");
  EXPECT_EQ(ShipCommand("Stop", ShipSpeed::Full), "Stop");
  EXPECT_EQ(PetCommand("stay", {}), "all stay");
  EXPECT_EQ(PetCommand("kill", {.usePrefix = false, .useSuffix = true, .suffix = "orc"}),
            "kill orc");
  EXPECT_EQ(PetCommand("come", {.prefix = "Rex", .useSuffix = true, .suffix = "now"}),
            "Rex come now");
}

// Tags 1 to 7 have a text and the numbers on either side give null. The pointer leads into the
// settings passed in, so writing through it changes the stored text, and it must not outlive them.
TEST(ControlPanelsTest, HouseTextsByTagAreTheStoredOnes) {
  HouseMenuSettings texts;
  ASSERT_NE(HouseText(texts, 4), nullptr);
  EXPECT_EQ(*HouseText(texts, 4), "I ban thee");
  EXPECT_EQ(*HouseText(texts, 7), "I wish to place a strongbox");
  *HouseText(texts, 1) = "lock it";
  EXPECT_EQ(texts.lockDown, "lock it");
  EXPECT_EQ(HouseText(texts, 0), nullptr);
  EXPECT_EQ(HouseText(texts, 8), nullptr);
}

TEST(ControlPanelsTest, AChatLineIsSentCharacterByCharacterThenEnter) {
  SimClient client;
  SendChatLine(client.desktop, kClient, "all stay");
  const Lines lines = client.Take();
  // Eight characters and the Enter make nine lines. The size is asserted because the checks below
  // index into them.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], Msg("send", 258, 'a', 0));
  EXPECT_EQ(lines[8], Msg("send", 258, 13, 0));
}

TEST(ToolPlacementTest, PanelsOpenBesideTheMainWindowOneUnderAnother) {
  using platform::Point;
  using platform::Rect;
  const Rect desktop{0, 0, 1920, 1080};
  const Rect main{1000, 100, 1500, 700};
  struct Case {
    const char* what;
    PanelPlacement placement;
    Point expected;
  };
  // A new panel takes the main window's right edge, 1500, and its top or the bottom of the last
  // open panel, 650. In the third case 1900 + 200 passes the desktop's 1920, so the panel goes to
  // 1600 - 200 = 1400. A remembered point wins over all of this.
  const Case cases[] = {
      {"alone", {std::nullopt, main, 200, 300, {}, desktop}, {1500, 100}},
      {"under the open ones",
       {std::nullopt, main, 200, 300, {{1500, 100, 1700, 400}, {1500, 400, 1700, 650}}, desktop},
       {1500, 650}},
      {"left when the right leaves the desktop",
       {std::nullopt, {1600, 100, 1900, 700}, 200, 300, {}, desktop},
       {1400, 100}},
      {"remembered", {Point{5, 6}, main, 200, 300, {{1500, 100, 1700, 400}}, desktop}, {5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelPlace(c.placement), c.expected) << c.what;
}

// The size is kept and just the position changes. A rectangle 200 wide that ends at 2000 is
// shifted to end at 1920, so it starts at 1720.
TEST(ToolPlacementTest, AWindowIsMovedBackInsideTheDesktop) {
  using platform::Rect;
  const Rect desktop{0, 0, 1920, 1080};
  EXPECT_EQ(MovedInside({100, 100, 300, 200}, desktop), (Rect{100, 100, 300, 200}));
  EXPECT_EQ(MovedInside({1800, 1000, 2000, 1100}, desktop), (Rect{1720, 980, 1920, 1080}));
  EXPECT_EQ(MovedInside({-50, -20, 150, 80}, desktop), (Rect{0, 0, 200, 100}));
  // Larger than the desktop: its top-left corner stays on it.
  EXPECT_EQ(MovedInside({500, 500, 2500, 600}, desktop), (Rect{0, 500, 2000, 600}));
}

class AutoMoveTest : public ::testing::Test {
 protected:
  // The cursor (204, 174) is at client point 100, 100 of the window.
  const int64_t cursorPoint = 100 << 16 | 100;
  // The point of a slot left at its defaults, packed like the cursor's: x 300 in the low 16 bits,
  // y 240 above them.
  const int64_t slotPoint = 240 << 16 | 300;
  SimClient client;
  AutoMover mover;
  std::vector<int64_t> waits;
  // Records each pause in order instead of sleeping. The fixture is built anew for each test, so
  // the list starts empty.
  InterfaceWait wait = [this](int64_t ms) { waits.push_back(ms); };
};

// The button goes down at the cursor and up at the slot, with the amount typed digit by digit and
// ended by Enter before the release. An amount adds pauses: the pick-up pause comes twice here,
// then the amount pause.
TEST_F(AutoMoveTest, TheItemIsDraggedToTheSlotWithTheAmountTyped) {
  AutoMoveSlot slot;
  slot.amount = 25;
  ASSERT_TRUE(mover.Move(client.desktop, slot, {.pickUpPause = 350, .amountPause = 20}, wait));
  EXPECT_EQ(client.Take(), (Lines{Msg("post", 32, kClient, 513 << 16),
                                  Msg("post", 513, 0, cursorPoint), Msg("post", 512, 1, slotPoint),
                                  Msg("post", 258, '2', 0), Msg("post", 258, '5', 0),
                                  Msg("post", 258, 13, 0), Msg("post", 514, 0, slotPoint)}));
  EXPECT_EQ(waits, (std::vector<int64_t>{350, 350, 20}));
}

// Swapping exchanges the two ends of the drag. A pause of zero skips the callback altogether,
// which is why the list stays empty.
TEST_F(AutoMoveTest, SwappedWithNoAmountTakesAtTheSlotAndStillPressesEnter) {
  AutoMoveSlot slot;
  slot.swap = true;
  ASSERT_TRUE(mover.Move(client.desktop, slot, {.pickUpPause = 0}, wait));
  EXPECT_EQ(client.Take(), (Lines{Msg("post", 32, kClient, 513 << 16),
                                  Msg("post", 513, 0, slotPoint), Msg("post", 512, 1, cursorPoint),
                                  Msg("post", 258, 13, 0), Msg("post", 514, 0, cursorPoint)}));
  EXPECT_TRUE(waits.empty());
}

TEST_F(AutoMoveTest, MovingTheCursorPutsItOnTheTargetAndBack) {
  std::vector<platform::Point> cursorDuringPauses;
  // The callback runs in the middle of the move, so it can see the cursor before it is put back.
  // The client area starts at screen 104, 74, which makes the slot's 300, 240 the point 404, 314.
  InterfaceWait watch = [&](int64_t) {
    cursorDuringPauses.push_back(client.desktop.GetCursorPos());
  };
  ASSERT_TRUE(mover.Move(client.desktop, {}, {.pickUpPause = 350, .moveCursor = true}, watch));
  // One pause only (after picking up), with the cursor on the slot's screen point.
  EXPECT_EQ(cursorDuringPauses, (std::vector<platform::Point>{{404, 314}}));
  EXPECT_EQ(client.desktop.GetCursorPos(), (platform::Point{204, 174}));
}

TEST_F(AutoMoveTest, ASecondMoveDuringAMoveDoesNothing) {
  // Starting from true makes the test fail if the callback is never reached, and also stops
  // further attempts once one was refused.
  bool secondStarted = true;
  InterfaceWait reenter = [&](int64_t) {
    if (secondStarted) secondStarted = mover.Move(client.desktop, {}, {}, [](int64_t) {});
  };
  ASSERT_TRUE(mover.Move(client.desktop, {}, {}, reenter));
  EXPECT_FALSE(secondStarted);
  EXPECT_EQ(client.Take().size(), 5u);  // one drag: announce, down, move, Enter, up
  EXPECT_FALSE(mover.moving());
}

// The comma is required, while the space after it is optional and negative numbers are accepted.
TEST(AutoMovePointTest, CaptionsReadBack) {
  EXPECT_EQ(FormatMovePoint({300, 240}), "300, 240");
  EXPECT_EQ(ParseMovePoint("300, 240"), (platform::Point{300, 240}));
  EXPECT_EQ(ParseMovePoint("-5,7"), (platform::Point{-5, 7}));
  EXPECT_EQ(ParseMovePoint("300 240"), std::nullopt);
}

TEST(AlarmClockTest, BeepsInEveryOtherMinuteAndSwitchesOffAtTheNinth) {
  struct Case {
    const char* time;
    AlarmAction action;
  };
  // The minutes since 7:30 decide and the seconds do not matter: 0, 2, 4 and 8 beep, 1 and 7 are
  // silent, 9 switches off. Another hour, an earlier minute or an unreadable time does nothing.
  const Case cases[] = {
      {"7:30:00", AlarmAction::Beep},      {"7:30:59", AlarmAction::Beep},
      {"7:31:10", AlarmAction::None},      {"7:32:00", AlarmAction::Beep},
      {"7:37:00", AlarmAction::None},      {"7:38:30", AlarmAction::Beep},
      {"7:39:00", AlarmAction::SwitchOff}, {"7:29:59", AlarmAction::None},
      {"8:30:00", AlarmAction::None},      {"07:34:00", AlarmAction::Beep},
      {"no time", AlarmAction::None},
  };
  for (const Case& c : cases) EXPECT_EQ(AlarmTick(c.time, 7, 30, false), c.action) << c.time;
  // With the last argument set, a minute that would beep starts the script instead.
  EXPECT_EQ(AlarmTick("7:32:00", 7, 30, true), AlarmAction::StartScript);
}

TEST(AlarmClockTest, MinutesPastTheHourAreNotCarried) {
  EXPECT_EQ(AlarmTick("7:59:00", 7, 55, false), AlarmAction::Beep);
  // 8:01 is six minutes after 7:55, an even count that would beep if minutes were carried into the
  // next hour.
  EXPECT_EQ(AlarmTick("8:00:00", 7, 55, false), AlarmAction::None);
  EXPECT_EQ(AlarmTick("8:01:00", 7, 55, false), AlarmAction::None);
}

TEST(AlarmClockTest, FieldsWrapAndTheIntervalIsClamped) {
  EXPECT_EQ(WrapAlarmHour(24), 0);
  EXPECT_EQ(WrapAlarmHour(-1), 23);
  EXPECT_EQ(WrapAlarmMinute(60), 0);
  EXPECT_EQ(WrapAlarmMinute(-1), 59);
  // Text that is no number falls back to 1000, while numbers are held between 500 and 30000.
  EXPECT_EQ(AlarmInterval("soon"), 1000);
  EXPECT_EQ(AlarmInterval("100"), 500);
  EXPECT_EQ(AlarmInterval("60000"), 30000);
  EXPECT_EQ(AlarmInterval("2500"), 2500);
}

// The name starts right after the hyphen, so its leading space stays, or at the start of the title
// without one. It ends before the space in front of the parenthesis, and a title without a
// parenthesis gives an empty name.
TEST(PageWatchTest, TheWatchedWindowIsNamedByTheCharacterPartOfItsTitle) {
  EXPECT_EQ(PageWindowCaption("Client - Hero (Atlantic)"), " Hero");
  EXPECT_EQ(PageWindowCaption("Hero (Atlantic)"), "Hero");
  EXPECT_EQ(PageWindowCaption("Client - Hero"), "");
  EXPECT_EQ(PageWindowCaption("Client -(x)"), "");
}

TEST(PageWatchTest, APageBeepsOnceAndBlinksUntilAnotherMessageComes) {
  PageWatch watch;
  struct Step {
    std::optional<std::string> line;
    bool beep, flash, stopFlash;
  };
  // One watch goes through the steps in order, each judged against the line kept from before. A
  // repeated page goes on flashing without a new beep, and stopFlash is reported once, when
  // another line replaces the page.
  const Step steps[] = {
      {"hello", false, false, false},
      {"GM Page from Bob", true, true, false},
      {"GM Page from Bob", false, true, false},
      {std::nullopt, false, true, false},  // a short read keeps the last line
      {"thanks", false, false, true},
      {"thanks", false, false, false},
      {"GM Page from Ann", true, true, false},
  };
  for (const Step& s : steps) {
    const PageWatchStep step = watch.Observe(s.line, true);
    EXPECT_EQ(step.beep, s.beep) << s.line.value_or("(failed)");
    EXPECT_EQ(step.flash, s.flash) << s.line.value_or("(failed)");
    EXPECT_EQ(step.stopFlash, s.stopFlash) << s.line.value_or("(failed)");
    EXPECT_EQ(step.readFailed, !s.line);
  }
  PageWatch silent;
  EXPECT_FALSE(silent.Observe("GM Page from Bob", false).beep);
}

TEST(PageWatchTest, TheLineIsReadThroughTwoPointers) {
  SimClient client;
  auto process = client.desktop.OpenProcess(platform::access::kVmRead, 77);
  ASSERT_NE(process, nullptr);
  // 4096 holds 8192, which holds 12288, where the text lies. The second chain, from 16384,
  // resolves too but ends in fewer bytes than the read needs, and 99999 has no memory behind it;
  // both give no value.
  EXPECT_EQ(ReadStatusLine(client.desktop, process, 4096), "GM Page from Bob");
  EXPECT_EQ(ReadStatusLine(client.desktop, process, 16384), std::nullopt);  // 5 bytes there
  EXPECT_EQ(ReadStatusLine(client.desktop, process, 99999), std::nullopt);
}

}  // namespace
}  // namespace kestrix::assist
