// msg and the delivery of messages to a box, a tab hint, the log or nowhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// Each line runs on its own harness, so the list of boxes holds only what that one msg showed.
// Comparing with a one-element vector also proves that exactly one box appeared.
TEST(MessagesTest, MsgTextAndLineBreaks) {
  struct Case {
    std::string line;
    std::string shown;
  };
  // Here \\n is a backslash and an n in the script, not a line feed; it and /n both become CR LF.
  // Only the one blank after msg is dropped, so three blanks before the text leave two. Text is
  // cut to 255 characters: 300 x's show as 255. A bare msg still opens an empty box.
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

// The caption carries the runner's number and the file name without its folder, so
// Scripts\name.txt under runner 7 gives "(7: name.txt)". The runner is started through StartRunner
// because the test needs slot 7, and the same number must be used to name the file, start it and
// wait for it.
TEST(MessagesTest, MessageBoxCaptionNamesScriptAndFile) {
  EngineHarness h;
  h.Runner(7).SetFileName("Scripts\\name.txt");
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

// In hint mode the script and file go into the text itself, as a first line ended by CR LF. The
// wait is measured on the virtual clock, read before the start, so three seconds pass there and
// not in real time.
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
  EXPECT_GE(h.virtualClock.NowMs() - start, 3000u) << "the runner waits the hint's 3 seconds";
  EXPECT_FALSE(h.Runner(7).LastMessageBoxed);
}

// The log switch is independent of the output choice: Devnull suppresses both the box and the
// hint, yet the text still reaches the log, without a prefix.
TEST(MessagesTest, DevnullWithLogWritesOnlyTheLog) {
  EngineHarness h;
  h.options.output = MessageOutput::Devnull;
  h.options.toLog = true;
  ASSERT_TRUE(h.Start({"msg only logged", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(h.host.Texts("message_box").empty());
  EXPECT_TRUE(h.host.Texts("tab_hint").empty());
  EXPECT_EQ(h.host.Texts("log"), std::vector<std::string>{"only logged"});
}

// This needs a desktop with a client window, since the work window must exist to be brought
// forward. The order is read from the host's own event list, where the app_front step must stand
// before the message_box step.
TEST(MessagesTest, MessageBringsTheWorkWindowForwardFirst) {
  EngineHarness h(true, R"({"windows": [{"handle": 1001, "class": "Ultima Online",
      "rect": [0, 0, 100, 100], "client": [0, 0, 100, 100]}]})");
  ASSERT_TRUE(h.Start({"msg hi", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.desktop().GetForegroundWindow(), 1001u);
  auto events = h.host.Events();
  auto front = std::find_if(events.begin(), events.end(),
                            [](const HostEvent& e) { return e.step == "app_front"; });
  auto box = std::find_if(events.begin(), events.end(),
                          [](const HostEvent& e) { return e.step == "message_box"; });
  ASSERT_NE(front, events.end());
  EXPECT_LT(front, box);
}

// Every failure names its message, whatever the language of its text.
TEST(MessagesTest, FailuresNameTheirMessage) {
  struct Case {
    std::vector<std::string> script;
    MessageId failure;
  };
  // Each script holds one fault. A false while has to look for its end_while and finds none, while
  // goto and call report a missing label with the same id. LastFailure keeps the latest id, which
  // is why the for case expects the general script error.
  const Case cases[] = {
      {{"while 1 > 2", "set #a 1"}, MessageId::kNoEndWhile},
      {{"end_while"}, MessageId::kNoWhile},
      {{"goto nowhere"}, MessageId::kLabelNotFound},
      {{"set #a 1 + x"}, MessageId::kBadSymbol},
      {{"get nonsense"}, MessageId::kUnknownOperation},
      {{"wait abc"}, MessageId::kBadLineDelay},
      {{"call nowhere"}, MessageId::kLabelNotFound},
      // The for line's own message comes first; the error stop after it is the last.
      {{"for x 1 5", "end_for"}, MessageId::kScriptError},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    std::vector<std::string> script = c.script;
    // This line would show a box if the script went on past the fault, so its absence from the
    // boxes proves the stop.
    script.push_back("msg reached");
    script.push_back("end_script");
    ASSERT_TRUE(h.Start(script));
    ASSERT_TRUE(h.WaitIdle()) << script[0];
    EXPECT_EQ(h.Runner().LastFailure(), c.failure) << script[0];
    const std::vector<std::string> boxes = h.host.Texts("message_box");
    EXPECT_FALSE(boxes.empty()) << script[0];
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "reached"), 0)
        << script[0] << ": a failure shown in a box stops the script";
  }
}

// An unknown command suspends the runner in a pause instead of ending it, so the test waits for
// that state and not for idle, and Running stays true.
TEST(MessagesTest, UnknownCommandPausesNamingItsMessage) {
  EngineHarness h;
  ASSERT_TRUE(h.Start({"frobnicate 1", "end_script"}));
  ASSERT_TRUE(h.WaitPausedSuspended());
  EXPECT_EQ(h.Runner().LastFailure(), MessageId::kUnknownCommand);
  EXPECT_TRUE(h.Runner().Running());
}

// Without a box a failed line lets the script go on and its message is logged; a stop
// ends the script before its message, so a stopped script logs nothing more.
TEST(MessagesTest, FailedLineGoesOnWithoutABoxButAStopDoesNot) {
  struct Case {
    std::string failing;
    MessageId failure;
    bool goesOn;
  };
  // The goesOn column parts the two kinds of failure: goto and a bad expression only fail their
  // line, while a bad wait or a call to a missing label stops the script.
  const Case cases[] = {
      {"goto nowhere", MessageId::kLabelNotFound, true},
      {"set #a 1 + x", MessageId::kBadSymbol, true},
      {"wait abc", MessageId::kBadLineDelay, false},
      {"call nowhere", MessageId::kLabelNotFound, false},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    h.options.output = MessageOutput::Devnull;
    h.options.toLog = true;
    ASSERT_TRUE(h.Start({c.failing, "msg reached", "end_script"}));
    ASSERT_TRUE(h.WaitIdle()) << c.failing;
    EXPECT_EQ(h.Runner().LastFailure(), c.failure) << c.failing;
    const std::vector<std::string> logged = h.host.Texts("log");
    if (c.goesOn) {
      // The first entry is the failure's own message and the second comes from the msg line. The
      // size is asserted first because logged[1] is read next.
      ASSERT_EQ(logged.size(), 2u) << c.failing;
      EXPECT_EQ(logged[1], "reached") << c.failing;
    } else {
      EXPECT_TRUE(logged.empty()) << c.failing << ": " << (logged.empty() ? "" : logged[0]);
    }
  }
}

}  // namespace
}  // namespace kestrix::testing
