// msg and the delivery of messages to a box, a tab hint, the log or nowhere.
#include <gtest/gtest.h>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

TEST(MessagesTest, MsgTextAndLineBreaks) {
  struct Case {
    std::string line;
    std::string shown;
  };
  // One blank after the command is taken as the separator and the rest belong to the text, so
  // three blanks leave two. Blanks before the command are ignored, a bare msg still opens an empty
  // box, and a text of 300 characters is cut to 255.
  const Case cases[] = {
      {"msg Line one\\nLine two", "Line one\r\nLine two"},
      {"msg Line one/nLine two", "Line one\r\nLine two"},
      {"msg   two blanks kept", "  two blanks kept"},
      {"  MSG indented", "indented"},
      {"msg", ""},
      {"msg " + std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    ASSERT_TRUE(h.Start({c.line, "end_script"}));
    ASSERT_TRUE(h.WaitIdle()) << c.line;
    EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{c.shown}) << c.line;
  }
}

TEST(MessagesTest, MessageBoxCaptionNamesScriptAndFile) {
  EngineHarness h;
  h.Runner(7).SetFileName("Scripts\\name.txt");
  // The harness's Start is bypassed to run slot 7, so the wait must name slot 7 too. The folder
  // part of the file name does not reach the caption.
  h.controls.lines = {"msg hello", "end_script"};
  ASSERT_TRUE(StartRunner(h.table, 7, h.controls));
  ASSERT_TRUE(h.WaitIdle(7));
  std::vector<HostEvent> boxes;
  for (const HostEvent& e : h.host.Events()) {
    if (e.step == "message_box") boxes.push_back(e);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Kestrix Message  (7: name.txt)");
  EXPECT_TRUE(h.Runner(7).LastMessageBoxed);
}

TEST(MessagesTest, HintOutputPrefixesScriptAndFileAndWaits) {
  EngineHarness h;
  h.options.output = MessageOutput::Hint;
  h.Runner(7).SetFileName("name.txt");
  h.controls.lines = {"msg text", "end_script"};
  uint64_t start = h.virtualClock.NowMs();
  ASSERT_TRUE(StartRunner(h.table, 7, h.controls));
  ASSERT_TRUE(h.WaitIdle(7));
  EXPECT_EQ(h.host.Texts("tab_hint"), std::vector<std::string>{"7: name.txt\r\ntext"});
  EXPECT_TRUE(h.host.Texts("message_box").empty());
  // The time is virtual, so the test itself need not last that long.
  EXPECT_GE(h.virtualClock.NowMs() - start, 3000u) << "the runner waits the hint's 3 seconds";
  EXPECT_FALSE(h.Runner(7).LastMessageBoxed);
}

TEST(MessagesTest, DevnullWithLogWritesOnlyTheLog) {
  EngineHarness h;
  h.options.output = MessageOutput::Devnull;
  // Logging is a switch of its own: the text reaches the log even when the output shows it
  // nowhere.
  h.options.toLog = true;
  ASSERT_TRUE(h.Start({"msg only logged", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(h.host.Texts("message_box").empty());
  EXPECT_TRUE(h.host.Texts("tab_hint").empty());
  EXPECT_EQ(h.host.Texts("log"), std::vector<std::string>{"only logged"});
}

TEST(MessagesTest, MessageBringsTheWorkWindowForwardFirst) {
  EngineHarness h(true, R"({"windows": [{"handle": 1001, "class": "Ultima Online",
      "rect": [0, 0, 100, 100], "client": [0, 0, 100, 100]}]})");
  ASSERT_TRUE(h.Start({"msg hi", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.desktop().GetForegroundWindow(), 1001u);
  // One copy of the events serves both searches, because iterators can be compared only within the
  // same container.
  auto events = h.host.Events();
  auto front = std::find_if(events.begin(), events.end(),
                            [](const HostEvent& e) { return e.step == "app_front"; });
  auto box = std::find_if(events.begin(), events.end(),
                          [](const HostEvent& e) { return e.step == "message_box"; });
  // Without this check a missing app_front event would be the end iterator, and the comparison of
  // positions would mean nothing.
  ASSERT_NE(front, events.end());
  EXPECT_LT(front, box);
}

}  // namespace
}  // namespace kestrix::testing
