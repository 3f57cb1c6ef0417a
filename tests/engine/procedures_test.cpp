// Procedures: call, proc and end_proc in the calling script and in the procedure file,
// parameters, shared arrays, results, failures, and stopping a chain of calls.
#include <gtest/gtest.h>

#include "base/message_catalog.h"
#include "engine/procedures.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// Several tests compare whole English message texts, so the language base is switched before each
// test. The setting belongs to the catalog class rather than to the fixture and would carry over
// into later tests if TearDown did not put the built-in base back.
class ProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // Runs the script to its end and returns its messages.
  Lines Run(EngineHarness& h, Lines lines) {
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    return h.host.Texts("message_box");
  }
};

TEST_F(ProceduresTest, ParametersArriveInOrderAndMissingOnesDefault) {
  EngineHarness h;
  // The second call fills only #a. The number #b then reads as 0 and the string $c as empty text,
  // which gives "7 0 []".
  Lines messages = Run(h, {"call show 2 3", "call show 7", "end_script",
                           "proc show #a #b $c", "msg #a #b [$c]", "end_proc"});
  EXPECT_EQ(messages, (Lines{"2 3 []", "7 0 []"}));
}

// A string set stores its text as written, so the sum goes through a number first.
TEST_F(ProceduresTest, ResultComesBackAsTheCallersStringNamedLikeTheProcedure) {
  EngineHarness h;
  // The second call spells the name in capitals and still finds add. Its result, 10 + -4 = 6,
  // replaces the 5 in the same $add.
  Lines messages = Run(h, {"call add 2 3", "msg $add", "call ADD 10 -4", "msg $add", "end_script",
                           "proc add #a #b", "set #sum #a + #b", "set $result #sum", "end_proc"});
  EXPECT_EQ(messages, (Lines{"5", "6"}));
}

TEST_F(ProceduresTest, ArrayParameterSharesTheCallersCells) {
  EngineHarness h;
  // "old" is printed inside fill, so %l reads the caller's cells. "new grown" is printed after the
  // return, so both a changed cell and one first created in the procedure are visible to the
  // caller.
  Lines messages = Run(h, {"set %list [1 1] old", "call fill %list", "msg %list [1 1] %list [2 1]",
                           "end_script", "proc fill %l", "msg %l [1 1]", "set %l [1 1] new",
                           "set %l [2 1] grown", "end_proc"});
  EXPECT_EQ(messages, (Lines{"old", "new grown"}));
}

TEST_F(ProceduresTest, ArrayElementWithBlanksStaysOneArgument) {
  EngineHarness h;
  // With #n at 2 the argument is cell [1 2]. If its text were split at the blank, $y would receive
  // "words" and not "tail".
  Lines messages = Run(h, {"set %a [1 2] two words", "set #n 2", "call show %a [1 #n] tail",
                           "end_script", "proc show $x $y", "msg [$x] [$y]", "end_proc"});
  EXPECT_EQ(messages, Lines{"[two words] [tail]"});
}

TEST_F(ProceduresTest, RecursionIntoTheProcedureFile) {
  EngineHarness h;
  // Runner 99 holds the procedure file. Each level reads #n again after its inner call has
  // returned, so every level needs its own #n: 0 gives "end", then 1, 2 and 3 are put in front
  // while the calls unwind.
  h.Runner(99).SetLines({"proc countdown #n", "if #n > 0", "set #m #n - 1", "call countdown #m",
                         "set $result #n , $countdown", "else", "set $result end", "end_if",
                         "end_proc"});
  Lines messages = Run(h, {"call countdown 3", "msg $countdown", "end_script"});
  EXPECT_EQ(messages, Lines{"3 , 2 , 1 , end"});
}

TEST_F(ProceduresTest, ProcBlockInTheNormalFlowIsSkipped) {
  EngineHarness h;
  Lines messages = Run(h, {"proc never", "msg inside", "end_proc", "msg after", "end_script"});
  EXPECT_EQ(messages, Lines{"after"});
}

TEST_F(ProceduresTest, ProcedureFileIsSearchedAfterTheScript) {
  EngineHarness h;
  // Both places define "both", and the script's own block wins. "only" is found in the procedure
  // file alone.
  h.Runner(99).SetLines({"proc both", "msg from the file", "end_proc", "proc only", "msg file only",
                         "end_proc"});
  Lines messages = Run(h, {"call both", "call only", "end_script", "proc both",
                           "msg from the script", "end_proc"});
  EXPECT_EQ(messages, (Lines{"from the script", "file only"}));
}

TEST_F(ProceduresTest, ArrayElementArgumentIsOneQuotedValue) {
  EngineHarness h;
  Lines messages = Run(h, {"call show %a [1 #n] tail", "end_script", "proc show $x $y",
                           "msg [$x] [$y]", "end_proc"});
  // %a does not exist: the element is empty, and an empty argument ends the list.
  EXPECT_EQ(messages, Lines{"[] []"});
}

TEST_F(ProceduresTest, EndScriptInAProcedureReturnsToTheCaller) {
  EngineHarness h;
  // The end_script inside quit ends just that level, so the caller continues with the line after
  // its call.
  Lines messages = Run(h, {"call quit", "msg back", "end_script", "proc quit", "end_script",
                           "msg not reached", "end_proc"});
  EXPECT_EQ(messages, Lines{"back"});
}

TEST_F(ProceduresTest, Failures) {
  struct Case {
    Lines lines;
    std::string message;
    // Checked by comparing the last message with "back", so a case that sets this to true needs a
    // "msg back" line after its call.
    bool callerGoesOn;
  };
  // The (3) in the third case matches the position of its proc line counted from zero. The last
  // case contains no call: running into an unclosed proc block fails too, since there is no
  // end_proc to skip to.
  const Case cases[] = {
      {{"call nothing", "msg not reached"}, "Procedure 'nothing' not found, check the script",
       false},
      {{"call open", "msg not reached", "proc open", "msg x"}, "End of procedure open not found",
       false},
      {{"call bad 1", "msg back", "end_script", "proc bad #a b", "msg not run", "end_proc"},
       "(3): Can't define variable name", true},
      {{"msg start", "proc open"}, "End of procedure open not found", false},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    Lines messages = Run(h, c.lines);
    // The check has to stop the test here, because back() further down is undefined on an empty
    // vector.
    ASSERT_FALSE(messages.empty()) << c.message;
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end())
        << c.message << " in " << ::testing::PrintToString(messages);
    EXPECT_EQ(messages.back() == "back", c.callerGoesOn) << c.message;
  }
}

TEST_F(ProceduresTest, NestedProcLineInsideAProcedureStopsTheCaller) {
  EngineHarness h;
  // The one end_proc follows "proc inner" and does not close outer, so the call fails before the
  // caller's next line runs.
  Lines messages = Run(h, {"call outer", "msg not reached", "proc outer", "proc inner",
                           "end_proc"});
  EXPECT_EQ(messages.front(), "End of procedure outer not found in script");
}

TEST_F(ProceduresTest, RunawayRecursionIsAnErrorStopAtTheDepthLimit) {
  EngineHarness h;
  Lines messages = Run(h, {"call r", "msg back at the top", "end_script", "proc r", "call r",
                           "end_proc"});
  // At least two messages are needed for front and back to be different ones: the error from the
  // depth limit first, then the line the top script prints once its call has come back.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_NE(messages.front().find("calls nest deeper than " + std::to_string(kMaxCallDepth)),
            std::string::npos)
      << messages.front();
  EXPECT_EQ(messages.back(), "back at the top");
}

// Real time: a chain of calls, each level waiting before it calls the next, is stopped
// at the top; every level ends within moments.
TEST_F(ProceduresTest, StopEndsAWholeChainOfCalls) {
  EngineHarness h(false);
  h.options.output = MessageOutput::Devnull;  // each level logs one line on its way down
  ASSERT_TRUE(h.Start({"call r", "proc r", "msg level", "wait 2", "call r", "end_proc"}));
  // A level logs once and then calls the next without returning, so ten log lines mean that ten
  // calls are open at the same time.
  ASSERT_TRUE(Eventually([&] { return h.host.Texts("log").size() >= 10; }));
  auto start = std::chrono::steady_clock::now();
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // After the stop the top runner must not keep a pointer to the procedure's runner.
  EXPECT_EQ(h.Runner().ChildRunner, nullptr);
}

TEST_F(ProceduresTest, PauseOfTheCallerPausesTheProcedure) {
  EngineHarness h(false);
  // One pass prints a single tick. Without an end_script the script starts over, and that keeps
  // the ticks coming for the counts below.
  ASSERT_TRUE(h.Start({"call loop", "proc loop", "wait 20", "msg tick", "end_proc"}));
  ASSERT_TRUE(Eventually([&] { return h.host.Texts("message_box").size() >= 2; }));
  PauseRunner(h.Runner());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  size_t paused = h.host.Texts("message_box").size();
  // 150 ms would hold about seven rounds of the 20 ms wait, so a procedure that ran on would
  // clearly exceed the one extra line allowed.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_LE(h.host.Texts("message_box").size(), paused + 1) << "at most the line under way";
  h.controls.caretLine = 0;
  ReleasePauseRunner(h.Runner(), h.controls);
  // paused + 3 lies above the paused + 1 tolerated during the pause, so reaching it takes new
  // ticks after the release.
  ASSERT_TRUE(Eventually([&] { return h.host.Texts("message_box").size() >= paused + 3; }));
}

}  // namespace
}  // namespace kestrix::testing
