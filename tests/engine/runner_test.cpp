// The runner thread driven through scripts on the simulated desktop.
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "engine/command_table.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// Runs short scripts on a runner thread against the simulated desktop and checks which lines ran,
// what was shown and how the runner was left. A test builds its own harness, starts a script, then
// waits until the thread is idle or suspended before it judges the outcome. The recorded lines and
// counts are globals that the runner thread writes and the test thread reads, so they are cleared
// before a test and read under recordMutex or through Recorded. Message texts are compared in
// English, which the fixture selects first and undoes afterwards.
class RunnerTest : public ::testing::Test {
 protected:
  // BlockCommentsSkipTheirLines also calls this between its cases, so it has to stay repeatable
  // within one test.
  void SetUp() override {
    ClearRecords();
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
  }
  // The language base is static and outlives the fixture; left in English it would carry over into
  // later tests of the process.
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

};

TEST_F(RunnerTest, ScriptWithoutLinesDoesNotStart) {
  EngineHarness h;
  EXPECT_FALSE(h.Start({}));
  EXPECT_FALSE(h.Runner().Running());
  // Running alone could not tell a refused start from a script that had already ended.
  EXPECT_FALSE(h.Runner().EverStarted());
}

TEST_F(RunnerTest, EndOfScriptRestartsAtLineZeroKeepingVariables) {
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"say", "", "say"}));
  ASSERT_TRUE(Eventually([] { return Recorded().size() >= 6; }));
  // Without end_script the script repeats for ever, so WaitIdle could not succeed before this
  // stop.
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  std::lock_guard lock(recordMutex);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(recordedLines[i], i % 2 == 0 ? 0 : 2);
    EXPECT_EQ(recordedCounts[i], static_cast<int64_t>(i + 1)) << "variables kept across passes";
  }
  EXPECT_TRUE(h.Runner().Vars.Lock()->NumVars.empty()) << "a stop clears the variables";
}

TEST_F(RunnerTest, RestartAfterStopBeginsWithFreshVariables) {
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"say", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  ASSERT_TRUE(h.Start({"say", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  std::lock_guard lock(recordMutex);
  // A second start that kept the variables would give 1, 2.
  EXPECT_EQ(recordedCounts, (std::vector<int64_t>{1, 1}));
}

TEST_F(RunnerTest, UnknownCommandPausesWithMessageWhenOptionIsOn) {
  EngineHarness h;
  ASSERT_TRUE(h.Start({"abc 1 2", "end_script"}));
  // The report suspends the runner on the bad line, so end_script is not reached and WaitIdle
  // would fail here.
  ASSERT_TRUE(h.WaitPausedSuspended());
  // The message quotes just the first word; the arguments 1 2 are left out.
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"Unrecognized command: abc"});
  EXPECT_TRUE(h.Runner().Running());
  int presses = 0;
  // The comparison adds 1 for a matching event and 0 otherwise.
  for (const HostEvent& e : h.host.Events()) presses += e.step == "press_pause";
  EXPECT_EQ(presses, 1);
}

TEST_F(RunnerTest, SkippedFirstWords) {
  struct Case {
    std::vector<std::string> lines;
    bool stopOnUnknown;
  };
  const Case cases[] = {
      {{"abc", "end_script"}, false},        // unknown word with the option off
      {{":label", "end_script"}, true},      // a label is skipped in any case
      {{"say_not_a_command", "end_script"}, false},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    h.options.stopOnUnknownCommand = c.stopOnUnknown;
    ASSERT_TRUE(h.Start(c.lines));
    // Reaching idle is the proof of skipping, since a reported word would leave the runner paused.
    ASSERT_TRUE(h.WaitIdle()) << c.lines[0];
    EXPECT_TRUE(h.host.Texts("message_box").empty()) << c.lines[0];
  }
}

TEST_F(RunnerTest, PostRunsAsAnUnknownCommand) {
  for (const char* word : {"post", "POST", "post_up", "post_down"}) {
    EngineHarness h;
    ASSERT_TRUE(h.Start({word, "end_script"}));
    ASSERT_TRUE(h.WaitPausedSuspended()) << word;
    // The word is shown in lower case: POST is reported as post.
    EXPECT_EQ(h.host.Texts("message_box"),
              std::vector<std::string>{"Unrecognized command: " + Lower1251(word)});
  }
}

TEST_F(RunnerTest, CommandWordMatchesInAnyCase) {
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"SAY", "Say", "say", "END_SCRIPT"}));
  ASSERT_TRUE(h.WaitIdle());
  // The upper-case END_SCRIPT has to match as well, or the runner would not have become idle.
  EXPECT_EQ(Recorded(), (std::vector<int>{0, 1, 2}));
}

TEST_F(RunnerTest, CommandNotBuiltYetIsSkippedSilently) {
  EngineHarness h;
  AddTestCommands(h);
  // left is a word of the command table without a function here, which differs from an unknown
  // word: it brings no message and no pause.
  ASSERT_TRUE(h.Start({"left 10 20", "say", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(Recorded(), std::vector<int>{1});
  EXPECT_TRUE(h.host.Texts("message_box").empty());
}

TEST_F(RunnerTest, ErrorStopShowsLineFailureAndScannedLine) {
  EngineHarness h;
  AddTestCommands(h);
  // Twelve lines take the indexes 0 to 11, so send stands at 12, the zero-based number that the
  // message shows.
  std::vector<std::string> lines(12, "say");
  lines.push_back("send 1 2   // fails here");
  ASSERT_TRUE(h.Start(lines));
  ASSERT_TRUE(h.WaitIdle());
  auto boxes = h.host.Texts("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 looks at the start alone, which makes this a prefix test.
  EXPECT_EQ(boxes[0].rfind("(12): Error, check the script!EConvertError ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("abc"), std::string::npos) << "the failure text quotes the input";
  // Ten characters are the line break (2) and "send 1 2" (8), so the comment and the blanks before
  // it are gone.
  EXPECT_EQ(boxes[0].substr(boxes[0].size() - 10), "\r\nsend 1 2");
  EXPECT_TRUE(h.Runner().EndedWithError());
  EXPECT_TRUE(h.Runner().Vars.Lock()->NumVars.empty());
  EXPECT_FALSE(h.Runner().Paused());
}

TEST_F(RunnerTest, ErrorStopInBuiltInLanguage) {
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"send"}));
  ASSERT_TRUE(h.WaitIdle());
  auto boxes = h.host.Texts("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  // The catalogue text supplies everything between the line number and the exception's class name.
  EXPECT_EQ(boxes[0].rfind("(0" + MessageCatalog::Text(479) + "EConvertError", 0), 0u);
}

TEST_F(RunnerTest, StepModeRunsExactlyOneLinePerRelease) {
  EngineHarness h;
  AddTestCommands(h);
  h.controls.stepByStep = true;
  ASSERT_TRUE(h.Start({"say", "say", "say", "end_script"}));
  ASSERT_TRUE(h.WaitPausedSuspended());
  EXPECT_TRUE(Recorded().empty()) << "start leaves the runner paused before its first line";
  TScanThread& r = h.Runner();
  // The carets jump ahead and back, so a runner that merely went on to the next line would fail.
  for (int caret : {0, 2, 1}) {
    size_t before = Recorded().size();
    // The runner is already at Paused here, so its place alone could satisfy the wait before the
    // line has run. A higher count proves that it left and suspended again.
    uint64_t waits = r.suspension().WaitsEntered();
    h.controls.caretLine = caret;
    ReleasePauseRunner(r, h.controls);
    ASSERT_TRUE(Eventually([&] {
      return r.suspension().WaitsEntered() > waits &&
             r.suspension().Where() == SuspendPoint::Paused;
    }));
    auto lines = Recorded();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), caret) << "the line at the caret runs";
  }
}

TEST_F(RunnerTest, PauseTakesEffectAtTheNextLineAndResumeContinues) {
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"say"}));
  ASSERT_TRUE(Eventually([] { return !Recorded().empty(); }));
  PauseRunner(h.Runner());
  ASSERT_TRUE(h.WaitPausedSuspended());
  // Taken after the suspension, because lines may still run between the pause request and the
  // moment it takes effect.
  size_t atPause = Recorded().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Recorded().size(), atPause) << "a paused runner runs no line";
  ReleasePauseRunner(h.Runner(), h.controls);
  ASSERT_TRUE(Eventually([&] { return Recorded().size() > atPause + 3; }));
}

TEST_F(RunnerTest, BlockCommentsSkipTheirLines) {
  struct Case {
    std::vector<std::string> lines;
    // Zero-based indexes of the say lines that run. A block opens and closes only at the start of
    // a line, leading blanks aside, and its closing line is skipped whole. A block that is never
    // closed costs just its opening line.
    std::vector<int> ran;
  };
  const Case cases[] = {
      {{"  (* note", "say", "  *) end", "say", "end_script"}, {3}},
      {{"(* opens and *) does not close", "say", "*)", "say", "end_script"}, {3}},
      {{"say (* not at the start", "end_script"}, {0}},
      {{"(* never closed", "say", "end_script"}, {1}},
      {{"(* closed after text", "say", "say *)", "end_script"}, {1, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    EngineHarness h;
    // With unknown words skipped, a case is judged by the recorded lines and not by a pause.
    h.options.stopOnUnknownCommand = false;
    AddTestCommands(h);
    ASSERT_TRUE(h.Start(c.lines));
    ASSERT_TRUE(h.WaitIdle()) << c.lines[0];
    EXPECT_EQ(Recorded(), c.ran) << c.lines[0];
  }
}

TEST_F(RunnerTest, CommentsAndBlanksAreEmptyLines) {
  EngineHarness h;
  AddTestCommands(h);
  h.controls.pauseText = "5x";  // a line delay that would stop the script if it applied
  ASSERT_TRUE(h.Start({"// only a comment", "   \t", "", "end_script"}));
  EXPECT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{
                                             "Wrong delay specified between lines"})
      << "only end_script is a command line, and its delay is unreadable";
}

}  // namespace
}  // namespace kestrix::testing
