/*
 * Checks the assistant's clicker rows against simulated clients: how an interval text is read and
 * drawn from, what lets a row start, when it stops, and which messages a tick delivers. The tests
 * call Start and then drive Tick by hand, so no timer runs and no interval is waited for.
 * ClickerRowTest takes the delivered messages from a SimClient, while HungClientTest reads a trace
 * and uses a virtual clock to see how long unanswered sends took.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/assist/click_interval.h"
#include "app/assist/clicker_row.h"
#include "app/assist/typing.h"
#include "sim_window.h"

namespace kestrix::assist {
namespace {

using testing::kClient;
using testing::Msg;
using testing::SimClient;
using Lines = std::vector<std::string>;

// A missing spread and a spread of 0 are different results: "500" has none, while "1000-" has 0.
// Text after the minus that is no number makes the whole interval invalid instead of falling back
// to the base.
TEST(ClickIntervalTest, TextsReadAsTheRowTimerTakesThem) {
  struct Case {
    const char* text;
    bool valid;
    int64_t base;
    std::optional<int64_t> spread;
  };
  const Case cases[] = {
      {"500", true, 500, std::nullopt},
      {"1000-500", true, 1000, 500},
      {"1000 - 500", true, 1000, 500},
      {"1000-", true, 1000, 0},
      {"1000-5x0", false, 0, {}},
      {"-500", false, 0, {}},
      {"0", false, 0, {}},
      {"", false, 0, {}},
      {"abc", false, 0, {}},
  };
  for (const Case& c : cases) {
    auto interval = ParseClickInterval(c.text);
    ASSERT_EQ(interval.has_value(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(interval->base, c.base) << c.text;
    EXPECT_EQ(interval->spread, c.spread) << c.text;
  }
}

// The base itself is never drawn when there is a spread: "500-100" gives 501 to 600, both ends
// included.
TEST(ClickIntervalTest, ASpreadDrawsFromBasePlusOneToBasePlusSpread) {
  RandomSource random;
  // A fixed seed makes the draws repeatable. With 100 possible values, 2000 draws are enough for
  // both ends to turn up, which the exact checks of low and high rely on.
  random.Seed(7);
  const ClickInterval interval = *ParseClickInterval("500-100");
  int64_t low = 10000, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const int64_t drawn = DrawInterval(interval, random);
    low = std::min(low, drawn);
    high = std::max(high, drawn);
  }
  EXPECT_EQ(low, 501);
  EXPECT_EQ(high, 600);
  // Without a spread the draw is the base itself, not one more.
  EXPECT_EQ(DrawInterval(*ParseClickInterval("500"), random), 500);
}

class ClickerRowTest : public ::testing::Test {
 protected:
  ClickerFields KeyRow(std::string key, std::string count = "-1") {
    ClickerFields fields;
    fields.interval = "900";
    fields.count = std::move(count);
    fields.key = std::move(key);
    return fields;
  }
  // Runs ticks until the row stops (at most limit); returns the number of ticks that acted.
  int TicksUntilStopped(ClickerRow& row, const ClickerFields& fields, int limit) {
    // The tick that stops the row is not counted. With a count of 3, ticks 0 to 2 act and tick 3
    // reports the stop, so 3 is returned.
    for (int i = 0; i < limit; ++i) {
      if (row.Tick(fields, client.desktop, random, {}).stopped) return i;
    }
    // A row still running after limit ticks gives -1, which matches no expected number of actions.
    return -1;
  }

  SimClient client;
  RandomSource random;
  // Start writes the first interval here.
  int64_t first = 0;
};

TEST_F(ClickerRowTest, StartRefusesWhatTheRowCannotRunWith) {
  ClickerFields noKind;
  noKind.interval = "5000";
  ClickerFields badInterval = KeyRow("F1");
  badInterval.interval = "soon";
  struct Case {
    int row;
    ClickerFields fields;
    platform::Hwnd window;
    int message;
  };
  // Each refused case lacks just one thing, so the message can be traced to it. Row 0 needs a
  // click kind where the other rows need a key, which is why the case without a kind uses row 0.
  const Case cases[] = {
      {1, KeyRow("F1"), 0, kNoWorkWindowMessage},
      {0, noKind, kClient, kNoClickKindMessage},
      {2, KeyRow(""), kClient, kNoKeyMessage},
      {3, badInterval, kClient, kBadIntervalMessage},
      {4, KeyRow("F1"), kClient, 0},
  };
  for (const Case& c : cases) {
    ClickerRow row(c.row);
    EXPECT_EQ(row.Start(c.fields, c.window, random, first), c.message) << c.row;
    EXPECT_EQ(row.running(), c.message == 0) << c.row;
  }
  // Only the last case starts, so this is its interval of 900, which has no spread to vary it.
  EXPECT_EQ(first, 900);
}

// The row does not stop together with its last action: it needs one more tick to notice that the
// count is used up. A count of 0 therefore starts, and stops at the first tick without sending a
// key.
TEST_F(ClickerRowTest, CountGivesThatManyActionsThenStopsAtTheNextTick) {
  struct Case {
    const char* count;
    int actions;
  };
  for (const Case& c : {Case{"3", 3}, Case{"0", 0}, Case{"1", 1}}) {
    ClickerRow row(1);
    const ClickerFields fields = KeyRow("F1", c.count);
    ASSERT_EQ(row.Start(fields, kClient, random, first), 0);
    // Drops whatever was recorded before the ticks, so that the size checked below covers this
    // case alone.
    client.Take();
    EXPECT_EQ(TicksUntilStopped(row, fields, 10), c.actions) << c.count;
    EXPECT_FALSE(row.running());
    // F1 has no character: a key down and a key up for each action.
    EXPECT_EQ(client.Take().size(), static_cast<size_t>(2 * c.actions)) << c.count;
  }
}

TEST_F(ClickerRowTest, NoCountRunsOnUntilTheIntervalTurnsInvalid) {
  ClickerRow row(2);
  // A count that is no number does not stop Start; the row then runs without a limit.
  ClickerFields fields = KeyRow("F1", "many");
  ASSERT_EQ(row.Start(fields, kClient, random, first), 0);
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(row.Tick(fields, client.desktop, random, {}).stopped);
  // Tick reads the fields it is handed, not a copy from Start, so an edit made while the row runs
  // takes effect at the next tick.
  fields.interval = "x";
  EXPECT_TRUE(row.Tick(fields, client.desktop, random, {}).stopped);
  EXPECT_FALSE(row.running());
}

// A key with a character gives key down (256), character (258) and key up (257). The backspace
// follows as a character 8 that still carries the scan code of the key before it. F1 has no
// character, so it gets no backspace even when the option is on.
TEST_F(ClickerRowTest, KeysAreSentWithTheirCharacterAndTheOptionalBackspace) {
  // The scan code sits from bit 16 up, and the low word is the repeat count. For a released "A"
  // the value is 0xC01E0001, kept in 64 bits so that it stays positive in the trace.
  const int64_t aScan = 0x1E << 16, f1Scan = 0x3B << 16;
  const int64_t released = 0xC0000001;
  struct Case {
    const char* key;
    bool backspace;
    Lines messages;
  };
  const Case cases[] = {
      {"A",
       true,
       {Msg("send", 256, 65, aScan | 1), Msg("send", 258, 65, aScan | released),
        Msg("send", 257, 65, aScan | released), Msg("send", 258, 8, aScan | released)}},
      {"A",
       false,
       {Msg("send", 256, 65, aScan | 1), Msg("send", 258, 65, aScan | released),
        Msg("send", 257, 65, aScan | released)}},
      {"F1", true, {Msg("send", 256, 112, f1Scan | 1), Msg("send", 257, 112, f1Scan | released)}},
  };
  for (const Case& c : cases) {
    ClickerRow row(3);
    ClickerFields fields = KeyRow(c.key);
    fields.backspace = c.backspace;
    ASSERT_EQ(row.Start(fields, kClient, random, first), 0);
    client.Take();
    row.Tick(fields, client.desktop, random, {});
    EXPECT_EQ(client.Take(), c.messages) << c.key << " " << c.backspace;
  }
}

// Start checks only that a key is given; the name is looked up in Tick, so a wrong one shows up
// there and ends the row.
TEST_F(ClickerRowTest, AKeyThatIsNoKeyNameStopsTheRowWithItsMessage) {
  ClickerRow row(1);
  const ClickerFields fields = KeyRow("NoSuchKey");
  ASSERT_EQ(row.Start(fields, kClient, random, first), 0);
  const ClickerTick tick = row.Tick(fields, client.desktop, random, {});
  EXPECT_TRUE(tick.stopped);
  EXPECT_EQ(tick.message, kKeyLookupFailedMessage);
}

TEST_F(ClickerRowTest, ClickKindsDeliverTheirMessagesAtThePoint) {
  const platform::Point point{100, 200};
  // The point is packed with y in the high word: 200 * 65536 + 100 = 13107300.
  const int64_t p = 200 << 16 | 100;
  // Before a mouse message the window gets message 32, whose high word names the mouse message to
  // come and whose low word, 1, says the pointer is over the client area.
  auto announce = [](uint32_t next) { return static_cast<int64_t>(next) << 16 | 1; };
  auto left = [&](const char* op) {
    return Lines{Msg(op, 32, kClient, announce(512)), Msg(op, 512, 0, p),
                 Msg(op, 32, kClient, announce(513)), Msg(op, 513, 1, p), Msg(op, 514, 0, p)};
  };
  const Lines doubleRightOnce = {Msg("send", 32, kClient, announce(512)), Msg("send", 512, 0, p),
                                 Msg("send", 32, kClient, announce(516)), Msg("send", 516, 2, p),
                                 Msg("send", 32, kClient, announce(517)), Msg("send", 517, 0, p)};
  // A double left click is two complete single clicks, ten messages in all, and they are posted
  // where the single click is sent.
  Lines doubleLeft = left("post");
  for (const std::string& line : left("post")) doubleLeft.push_back(line);
  Lines doubleRight = doubleRightOnce;
  for (const std::string& line : doubleRightOnce) doubleRight.push_back(line);
  // The single right click is not half of the double one: it has another move between down and up,
  // with the button still held (wparam 2).
  const Lines right = {Msg("send", 32, kClient, announce(512)), Msg("send", 512, 0, p),
                       Msg("send", 32, kClient, announce(516)), Msg("send", 516, 2, p),
                       Msg("send", 32, kClient, announce(512)), Msg("send", 512, 2, p),
                       Msg("send", 32, kClient, announce(517)), Msg("send", 517, 0, p)};
  struct Case {
    ClickKind kind;
    Lines messages;
  };
  const Case cases[] = {{ClickKind::DoubleLeft, doubleLeft},
                        {ClickKind::DoubleRight, doubleRight},
                        {ClickKind::Left, left("send")},
                        {ClickKind::Right, right}};
  for (const Case& c : cases) {
    ClickerRow row(0);
    ClickerFields fields;
    fields.interval = DefaultClickInterval(0);
    fields.clickKind = c.kind;
    ASSERT_EQ(row.Start(fields, kClient, random, first), 0);
    client.Take();
    row.Tick(fields, client.desktop, random, point);
    EXPECT_EQ(client.Take(), c.messages) << static_cast<int>(c.kind);
  }
}

// A client whose program hangs: every message sent to it times out, on a virtual clock.
class HungClientTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so clock and trace must stay declared
  // above desktop, which is made from them. Load is static because it runs before the fixture is
  // complete.
  HungClientTest() : desktop(Load(), clock, std::make_unique<sim::TraceWriter>(trace)) {}
  static sim::Scenario Load() {
    auto result = sim::ParseScenario(R"json({"windows": [
      {"handle": 1001, "class": "Ultima Online", "hung": true, "rect": [0, 0, 640, 480]}]})json");
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }
  Lines Traced() const {
    Lines lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Puts the failure mark in front of the closing brace of the trace line.
  static std::string Unanswered(uint32_t msg, uint64_t wparam, int64_t lparam) {
    std::string line = Msg("send", msg, wparam, lparam);
    return line.insert(line.size() - 1, ",\"ok\":false");
  }

  VirtualClock clock;
  std::ostringstream trace;
  sim::SimDesktop desktop;
  RandomSource random;
};

TEST_F(HungClientTest, ARowStopsAtTheFirstSendItsClientDoesNotTake) {
  struct Case {
    int row;
    ClickerFields fields;
    std::string firstSend;
  };
  ClickerFields key, click;
  key.interval = click.interval = "900";
  key.key = "A";
  click.clickKind = ClickKind::Right;
  // The right click already fails at the message before its first move, so not even the move may
  // follow.
  const Case cases[] = {{1, key, Unanswered(256, 65, 0x1E << 16 | 1)},
                        {0, click, Unanswered(32, kClient, 512 << 16 | 1)}};
  for (const Case& c : cases) {
    // Both cases share one desktop. The trace is emptied and the time is taken as a difference, so
    // the first case does not count in the second.
    trace.str("");
    const uint64_t before = clock.NowMs();
    ClickerRow row(c.row);
    int64_t first = 0;
    ASSERT_EQ(row.Start(c.fields, kClient, random, first), 0);
    const ClickerTick tick = row.Tick(c.fields, desktop, random, {5, 5});
    EXPECT_TRUE(tick.stopped && tick.notAnswered) << c.row;
    // The row has no message number for this stop; the caller learns of it from notAnswered alone.
    EXPECT_EQ(tick.message, 0) << c.row;
    EXPECT_FALSE(row.running()) << c.row;
    // One wait of the time-out, and none of the messages after the one not taken.
    EXPECT_EQ(Traced(), Lines{c.firstSend}) << c.row;
    EXPECT_EQ(clock.NowMs() - before, kSendTimeoutMs) << c.row;
  }
}

// The text has eight characters, so going on after the first failure would cost eight time-outs
// instead of one.
TEST_F(HungClientTest, AChatLineEndsAtItsFirstCharacter) {
  EXPECT_FALSE(SendChatLine(desktop, kClient, "all stay"));
  EXPECT_EQ(Traced(), Lines{Unanswered(258, 'a', 0)});
  EXPECT_EQ(clock.NowMs(), kSendTimeoutMs);
}

}  // namespace
}  // namespace kestrix::assist
