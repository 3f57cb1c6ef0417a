// Delays: the texts the runner accepts, and how long they wait, in virtual time where
// the length must be exact and in real time where a stop must cut a wait short.
#include <gtest/gtest.h>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

TEST(ParseDelayMs, Texts) {
  struct Case {
    const char* text;
    std::optional<int64_t> ms;
  };
  const Case cases[] = {
      {"0", 0},         {"1", 1},           {"2500", 2500},      {"-10", -10},
      {"3S", 3000},     {"5sec", 5000},     {"5SEC", 5000},      {"2m", 120000},
      {"2min", 120000}, {"1h", 3600000},    {"1hour", 3600000},  {"1000h", 3600000000},
      {"5x", {}},       {"1.5s", {}},       {"s", {}},           {"sec", {}},
      {"", {}},         {"5 s", {}},        {"2mn", {}},         {"hour", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDelayMs(c.text), c.ms) << c.text;
}

class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
};

// wait in virtual time: the clock moves only by the runner's polls, so the time a script
// took is exactly the time its delays waited.
TEST_F(DelayTest, WaitLastsExactlyItsDelay) {
  struct Case {
    const char* delay;
    uint64_t ms;
  };
  // Hours are read by ParseDelayMs above; a wait of one would take millions of polls here.
  const Case cases[] = {{"", 0},        {"0", 0},         {"1", 1},           {"2500", 2500},
                        {"3S", 3000},   {"2min", 120000}, {"-10", 1}};
  for (const Case& c : cases) {
    EngineHarness h;
    // The countdown of long waits has a test of its own below; here it would only make a
    // two-minute wait show twelve thousand counts.
    h.options.showRemainingWait = false;
    uint64_t start = h.virtualClock.NowMs();
    ASSERT_TRUE(h.Start({std::string("wait ") + c.delay, "end_script"}));
    ASSERT_TRUE(h.WaitIdle()) << c.delay;
    EXPECT_EQ(h.virtualClock.NowMs() - start, c.ms) << c.delay;
    EXPECT_TRUE(h.host.Texts("message_box").empty()) << c.delay;
  }
}

TEST_F(DelayTest, UnreadableDelayStopsWithoutWaiting) {
  for (const char* delay : {"5x", "1.5s"}) {
    EngineHarness h;
    uint64_t start = h.virtualClock.NowMs();
    ASSERT_TRUE(h.Start({std::string("wait ") + delay, "msg not reached"}));
    ASSERT_TRUE(h.WaitIdle()) << delay;
    EXPECT_EQ(h.virtualClock.NowMs(), start) << delay;
    EXPECT_EQ(h.host.Texts("message_box"),
              std::vector<std::string>{"Wrong delay specified between lines"});
  }
}

TEST_F(DelayTest, LineDelayAppliesToCommandLinesAndEmptyLineDelayToTheRest) {
  EngineHarness h;
  h.controls.pauseText = "7";
  h.options.SetEmptyLineDelayText("3");
  uint64_t start = h.virtualClock.NowMs();
  ASSERT_TRUE(h.Start({"", "// comment", ":label", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  // two empty lines, then the label and end_script, which are command lines
  EXPECT_EQ(h.virtualClock.NowMs() - start, 3u + 3u + 7u + 7u);
}

TEST_F(DelayTest, CountdownIsShownForLongWaitsOfTheShownScript) {
  EngineHarness h;
  uint64_t start = h.virtualClock.NowMs();
  ASSERT_TRUE(h.Start({"wait 2500", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.virtualClock.NowMs() - start, 2500u);  // showing it takes none of the wait
  std::vector<HostEvent> panels;
  for (const HostEvent& e : h.host.Events()) {
    if (e.step == "wait_panel") panels.push_back(e);
  }
  ASSERT_GE(panels.size(), 3u);
  EXPECT_EQ(panels.front().text, "2500");
  EXPECT_TRUE(panels.front().waitPanelVisible);
  EXPECT_EQ(panels.back().text, "");
  EXPECT_FALSE(panels.back().waitPanelVisible);
  for (size_t i = 1; i + 1 < panels.size(); ++i) {
    EXPECT_GT(std::stoll(panels[i].text), 150) << "no countdown in the last 150 ms";
  }
}

TEST_F(DelayTest, NoCountdownWhenTheOptionIsOff) {
  EngineHarness h;
  h.options.showRemainingWait = false;
  ASSERT_TRUE(h.Start({"wait 2500", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(h.host.Texts("wait_panel").empty());
}

// Real time: a stop must end a two-minute wait within a few polls.
TEST_F(DelayTest, StopEndsALongWait) {
  EngineHarness h(false);
  ASSERT_TRUE(h.Start({"wait 2min", "end_script"}));
  TScanThread& r = h.Runner();
  ASSERT_TRUE(Eventually([&] { return r.WaitPanelVisible.load(); }));
  StopRunner(r, h.controls);
  EXPECT_TRUE(Eventually([&] { return h.WaitIdle(); }, std::chrono::seconds(2)));
}

TEST_F(DelayTest, PauseDuringAWaitTakesEffectAfterIt) {
  EngineHarness h(false);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.Start({"wait 1500", "end_script"}));
  TScanThread& r = h.Runner();
  ASSERT_TRUE(Eventually([&] { return r.WaitPanelVisible.load(); }));
  PauseRunner(r);
  ASSERT_TRUE(h.WaitPausedSuspended());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.LineIndex, 1) << "paused before the line after the wait";
}

TEST_F(DelayTest, ShutdownDuringALongWaitIsPrompt) {
  auto h = std::make_unique<EngineHarness>(false);
  ASSERT_TRUE(h->Start({"wait 1hour"}));
  ASSERT_TRUE(Eventually([&] { return h->Runner().WaitPanelVisible.load(); }));
  auto start = std::chrono::steady_clock::now();
  h->table.ShutdownAll();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(h->table.At(0), nullptr);
}

}  // namespace
}  // namespace kestrix::testing
