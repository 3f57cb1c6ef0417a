// Blocks, loops and jumps, run as scripts through the real runner: what a script shows
// tells which lines ran, with which values, and which messages its faults raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/words.h"
#include "engine/command_table.h"
#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// Test commands in free slots of the handler table.
// "say #n" adds 1 to #n, so that loops can count without other commands.
void Count(TScanThread& runner) {
  // Drops the leading "#", as the variable stores take the bare name.
  std::string name = RawWord(runner.ScannedLine, 1).text.substr(1);
  // A variable that is missing or holds no whole number counts as 0, so the first "say #n" of a
  // script stores 1.
  int64_t value = ParseInt64(ReadVar(runner, VarKind::Number, name).value_or("0")).value_or(0);
  StoreVar(runner, VarKind::Number, FindVar(runner, VarKind::Number, name), 0, 0,
           std::to_string(value + 1));
}

// "send" shows the depths of the repeat, for and gosub stacks, as "r1 f0 g0".
void ShowStacks(TScanThread& runner) {
  runner.ShowMessage("r" + std::to_string(runner.RepeatStack.size()) + " f" +
                     std::to_string(runner.ForStack.size()) + " g" +
                     std::to_string(runner.GosubStack.size()));
}

// Has to be called for each new harness before its Start, because the handler table belongs to the
// harness.
void InstallTestCommands(EngineHarness& h) {
  h.commands[static_cast<size_t>(CommandIndex("say"))] = Count;
  h.commands[static_cast<size_t>(CommandIndex("send"))] = ShowStacks;
}

// The fixture's own harness serves tests that drive one script step by step. Tests that go through
// RunCases use a new harness per case and take just the language setting from here.
class ControlFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected messages are English text, and the setting is not tied to a harness, so
    // TearDown puts the built-in language back for later tests.
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    InstallTestCommands(h);
  }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  EngineHarness h;
};

struct ScriptCase {
  const char* name;
  Lines script;
  Lines shown;  // the message boxes, or the log when messages go nowhere else
};

// Runs each script on a harness of its own, so variables and loop stacks do not carry over between
// cases. The complete list of messages is compared, which means a line that should have been
// skipped fails the case as surely as one that is missing.
void RunCases(const std::vector<ScriptCase>& cases,
              MessageOutput output = MessageOutput::MessageBox) {
  for (const ScriptCase& c : cases) {
    EngineHarness h;
    h.options.output = output;
    h.options.stopOnUnknownCommand = false;
    InstallTestCommands(h);
    // A failed ASSERT leaves RunCases, so the cases after it in the list are not run.
    ASSERT_TRUE(h.Start(c.script)) << c.name;
    ASSERT_TRUE(h.WaitIdle()) << c.name;
    // With boxes the messages are read from the "message_box" steps; with any other output they
    // are expected in the log.
    const char* step = output == MessageOutput::MessageBox ? "message_box" : "log";
    EXPECT_EQ(h.host.Texts(step), c.shown) << c.name;
  }
}

// In the first case pass 1 shows "one" and, from the inner else, "not five", then skips the outer
// else, which passes 2 and 3 take. In the last case the false if stops at the first end_if,
// although it stands inside "(* *)". Execution goes on below it, so "inside" is shown and the
// second end_if, now without an open if, does nothing.
TEST_F(ControlFlowTest, IfAndElse) {
  RunCases({
      {"nested if inside the true branch does not take the outer else",
       {"for #i 1 3", "  if #i = 1", "    msg one", "    if #i = 5", "      msg five", "    else",
        "      msg not five", "    end_if", "  else", "    msg other #i", "  end_if", "end_for",
        "end_script"},
       {"one", "not five", "other 2", "other 3"}},
      {"false without else continues after end_if; if_not negates",
       {"if 1 = 2", "  msg wrong", "end_if", "if_not 1 = 2", "  msg negated", "else",
        "  msg wrong else", "end_if", "if_not 1 = 1", "  msg wrong", "end_if", "msg after",
        "end_script"},
       {"negated", "after"}},
      {"the scan sees lines as written, block comments included",
       {"if 1 = 2", "(*", "end_if", "*)", "msg inside", "end_if", "msg after", "end_script"},
       {"inside", "after"}},
  });
}

// The second loop of the first case enters with #n at 3 and ends once it is 5. In the last case
// the first break belongs to the switch, so "after switch" still runs, and the second break then
// ends the while.
TEST_F(ControlFlowTest, WhileLoops) {
  RunCases({
      {"while tests at every pass; while_not negates",
       {"while #n < 3", "  say #n", "  msg #n", "end_while", "while_not #n = 5", "  say #n",
        "end_while", "msg #n", "end_script"},
       {"1", "2", "3", "5"}},
      {"break 2 leaves two nested loops",
       {"while 1", "  while 1", "    msg inner", "    break 2", "  end_while", "  msg skipped",
        "end_while", "msg after", "end_script"},
       {"inner", "after"}},
      {"break in a switch inside a while leaves the switch only",
       {"while 1", "  switch 2", "    case 1: msg one", "    case 2: msg two", "    break",
        "    case 3: msg three", "  end_switch", "  msg after switch", "  break", "end_while",
        "msg after while", "end_script"},
       {"two", "after switch", "after while"}},
  });
}

// After a loop the variable holds the last value used, not the first one beyond the end: "1 6 2"
// leaves 5 and not 7. It is set even when no pass runs, as "3 1" leaves 3. With step 0 the end
// value 2 is not a limit: the body's own "say" moves the variable to 4, where break ends it. The
// 64-bit minimum is already below -5 for a downward loop, so it must stay as it is with no step
// beneath it.
TEST_F(ControlFlowTest, ForLoops) {
  RunCases({
      {"step 1",
       {"for #i 1 3", "msg #i", "end_for", "msg last #i", "end_script"},
       {"1", "2", "3", "last 3"}},
      {"start beyond the end runs no pass",
       {"for #i 3 1", "msg #i", "end_for", "msg last #i", "end_script"},
       {"last 3"}},
      {"step -3",
       {"for #i 10 1 -3", "msg #i", "end_for", "msg last #i", "end_script"},
       {"10", "7", "4", "1", "last 1"}},
      {"a step that does not divide the range keeps the last value reached",
       {"for #i 1 6 2", "msg #i", "end_for", "msg last #i", "end_script"},
       {"1", "3", "5", "last 5"}},
      {"step 0 loops past the end value until a break",
       {"for #i 1 2 0", "  say #i", "  msg #i", "  if #i >= 4", "    break", "  end_if", "end_for",
        "msg last #i", "end_script"},
       {"2", "3", "4", "last 4"}},
      {"nested loops",
       {"for #a 1 2", "for #b 1 2", "msg #a #b", "end_for", "end_for", "end_script"},
       {"1 1", "1 2", "2 1", "2 2"}},
      {"continue goes to end_for, which steps the loop",
       {"for #i 1 3", "  if #i = 2", "    continue", "  end_if", "  msg #i", "end_for",
        "end_script"},
       {"1", "3"}},
      {"break pops the loop's frame and keeps the variable",
       {"for #i 1 5", "  if #i = 2", "    break", "  end_if", "end_for", "send", "msg #i",
        "end_script"},
       {"r0 f0 g0", "2"}},
      {"a start at the 64-bit limit with a negative step",
       {"for #i -9223372036854775808 -5 -1", "end_for", "msg #i", "end_script"},
       {"-9223372036854775808"}},
  });
}

// The count is tested at end_repeat, after the body, which is why 0 and -2 still give one pass.
// Continue goes to that same test, so "repeat 3" raises #n to 3 and no further. "break 2" crosses
// loops of different kinds and has to remove one frame from each stack, shown by "r1 f1" turning
// into "r0 f0".
TEST_F(ControlFlowTest, RepeatLoops) {
  RunCases({
      {"repeat 3",
       {"repeat 3", "msg r", "end_repeat", "msg after", "end_script"},
       {"r", "r", "r", "after"}},
      {"repeat 0 runs once",
       {"repeat 0", "msg r", "end_repeat", "msg after", "end_script"},
       {"r", "after"}},
      {"repeat -2 runs once",
       {"repeat -2", "msg r", "end_repeat", "msg after", "end_script"},
       {"r", "after"}},
      {"the count is an expression",
       {"for #k 2 2", "repeat #k + 1", "msg r", "end_repeat", "end_for", "end_script"},
       {"r", "r", "r"}},
      {"nested repeats",
       {"repeat 2", "  repeat 2", "    msg in", "  end_repeat", "  msg out", "end_repeat",
        "end_script"},
       {"in", "in", "out", "in", "in", "out"}},
      {"continue counts a pass",
       {"repeat 3", "  say #n", "  continue", "  msg never", "end_repeat", "msg #n", "end_script"},
       {"3"}},
      {"break 2 from a repeat inside a for pops both frames",
       {"for #i 1 3", "  repeat 5", "    send", "    break 2", "  end_repeat", "end_for", "send",
        "end_script"},
       {"r1 f1 g0", "r0 f0 g0"}},
  });
}

// The stacks must match the place jumped to. In the first case two sends in each of two passes
// give four "r1" lines, and leaving the for by goto brings f back to 0. In the third, a frame left
// by the jump to ":top" would make the second send show r1. Jumping into a body raises the depth
// to 1, but end_repeat does not accept that frame and the script stops with its message.
TEST_F(ControlFlowTest, GotoAdjustsTheLoopStacks) {
  RunCases({
      {"forward within a body changes nothing; out of a loop pops its frame",
       {"repeat 2", "  send", "  goto skip", "  msg skipped", "  :skip", "  send", "end_repeat",
        "for #i 1 3", "  goto out", "end_for", ":out", "send", "end_script"},
       {"r1 f0 g0", "r1 f0 g0", "r1 f0 g0", "r1 f0 g0", "r0 f0 g0"}},
      {"backward within a body changes nothing",
       {"repeat 1", "  :again", "  say #n", "  send", "  if #n < 3", "    goto again", "  end_if",
        "end_repeat", "send", "end_script"},
       {"r1 f0 g0", "r1 f0 g0", "r1 f0 g0", "r0 f0 g0"}},
      {"backward across the repeat line pops its frame",
       {":top", "say #n", "send", "if #n = 2", "  end_script", "end_if", "repeat 3", "  goto top",
        "end_repeat"},
       {"r0 f0 g0", "r0 f0 g0"}},
      {"a jump into a body adds an empty frame that end_repeat does not know",
       {"goto inside", "repeat 2", "  :inside", "  send", "end_repeat", "msg not reached"},
       {"r1 f0 g0", "Error in interpretation script (end_repeat)"}},
  });
}

TEST_F(ControlFlowTest, LabelsAreFoundInAnyCase) {
  // The label is written ":Loop" in the script, so the first two spellings match it only if case
  // is ignored; the third matches as written.
  for (const char* jump : {"goto loop", "goto LOOP", "goto Loop"}) {
    RunCases({{jump, {jump, "msg skipped", ":Loop", "msg found", "end_script"}, {"found"}}});
  }
}

// The nested call shows g1 and then g2, and each return goes on at the line after its own gosub.
// The last "return" finds the stack empty and simply lets the next line run. A gosub made inside a
// repeat keeps r at 1, unlike a goto out of the loop, because the subroutine comes back to the
// body.
TEST_F(ControlFlowTest, GosubAndReturn) {
  RunCases({
      {"return goes back after the gosub line; an empty stack returns nowhere",
       {"gosub sub", "msg back", "return", "msg still here", "end_script", ":sub", "send",
        "gosub inner", "msg in sub", "return", ":inner", "send", "return"},
       {"r0 f0 g1", "r0 f0 g2", "in sub", "back", "still here"}},
      {"gosub leaves the loop stacks alone",
       {"repeat 1", "  gosub sub", "end_repeat", "end_script", ":sub", "send", "return"},
       {"r1 f0 g1"}},
  });
}

// Once a case has matched, later case lines run their commands without a test until a break, so
// "switch 2" also shows the default. A case with an empty value acts as the default only when it
// is the last one. The colon ends the value: without it the rest of the line counts, so "5 //
// five" does not equal 5. While looking for a match, a nested switch is passed over whole, which
// is why "inner one" is not shown.
TEST_F(ControlFlowTest, SwitchAndCase) {
  RunCases({
      {"fall-through into the default branch",
       {"switch 2", "  case 1: msg one", "  case 2: msg two", "  case : msg default", "end_switch",
        "msg end", "end_script"},
       {"two", "default", "end"}},
      {"break ends the case",
       {"switch 2", "  case 1: msg one", "  case 2: msg two", "  break", "  case : msg default",
        "end_switch", "msg end", "end_script"},
       {"two", "end"}},
      {"no match takes the default",
       {"switch 7", "  case 1: msg one", "  case : msg default", "end_switch", "msg end",
        "end_script"},
       {"default", "end"}},
      {"no match and a last case with a value skips the block",
       {"switch 7", "  case : msg empty", "  case 1: msg one", "end_switch", "msg end",
        "end_script"},
       {"end"}},
      {"no case lines", {"switch 1", "end_switch", "msg end", "end_script"}, {"end"}},
      {"a case without a colon runs the lines below it",
       {"switch 5", "  case 5", "  msg five", "end_switch", "msg end", "end_script"},
       {"five", "end"}},
      {"a comment on a case without a colon is part of its value",
       {"switch 5", "  case 5 // five", "  msg five", "end_switch", "msg end", "end_script"},
       {"end"}},
      {"values are evaluated and compared with their case",
       {"for #k 2 2", "switch abc", "  case ABC: msg upper", "  case abc: msg lower", "  break",
        "end_switch", "switch #k", "  case 1: msg one", "  case #k: msg var", "end_switch",
        "end_for", "end_script"},
       {"lower", "var"}},
      {"the cases of a nested switch are not the outer switch's",
       {"switch 1", "  case 2: msg outer two", "  switch 1", "    case 1: msg inner one",
        "  end_switch", "  case 1: msg outer one", "end_switch", "msg end", "end_script"},
       {"outer one", "end"}},
  });
}

TEST_F(ControlFlowTest, WaitCountsInVirtualTime) {
  struct Case {
    const char* line;
    uint64_t ms;
  };
  // The first case sums an expression to 150 ms and the second reads a suffix, 2s being 2000 ms.
  for (const Case& c : {Case{"wait 100+50", 150}, Case{"wait 2s", 2000}, Case{"wait 40", 40}}) {
    EngineHarness h;
    uint64_t start = h.virtualClock.NowMs();
    ASSERT_TRUE(h.Start({c.line, "end_script"}));
    ASSERT_TRUE(h.WaitIdle());
    // The difference must be exact, so besides the wait nothing between Start and idle may move
    // the virtual clock.
    EXPECT_EQ(h.virtualClock.NowMs() - start, c.ms) << c.line;
  }
}

// The blocks are those of the text being run: a text replaced while the script runs is
// scanned as it now stands (with the old text's blocks, break would find no loop end
// in the new text's longer loop).
TEST_F(ControlFlowTest, ReplacedTextIsScannedAnew) {
  // This text has no way out of its loop, so it is sure to be still running when the lines are
  // replaced.
  ASSERT_TRUE(h.Start({"while 1", "  say #n", "end_while"}));
  // A count of 3 shows that end_while has already sent the script back, so the old text's blocks
  // have been in use before the swap.
  ASSERT_TRUE(Eventually([&] {
    return ParseInt64(ReadVar(h.Runner(), VarKind::Number, "n").value_or("0")).value_or(0) >= 3;
  }));
  h.Runner().SetLines(
      {"while 1", "  say #n", "  msg x", "  break", "end_while", "msg after", "end_script"});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.host.Texts("message_box"), (Lines{"x", "after"}));
}

TEST_F(ControlFlowTest, EndScriptStopsAtOnce) {
  ASSERT_TRUE(h.Start({"msg a", "end_script", "msg b"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.host.Texts("message_box"), Lines{"a"});
  EXPECT_FALSE(h.Runner().Running());
  EXPECT_FALSE(h.Runner().EndedWithError());
}

// With message boxes a fault stops the script after its message.
TEST_F(ControlFlowTest, FaultMessages) {
  const std::string notFoundLabel = "Label 'nowhere' not found, check the script";
  RunCases({
      {"if without end_if",
       {"if 1 = 1", "msg inside"},
       {"Can't find end of IF: 'End_IF', check the script"}},
      {"else without end_if",
       {"else", "msg inside"},
       {"Can't find end of IF: 'End_IF', check the script"}},
      {"while without end_while",
       {"while 1", "msg inside"},
       {"Can't find end of While 'End_While', check the script"}},
      {"end_while without while",
       {"msg before", "end_while", "msg after"},
       {"before", "Can't find begin of While 'While', check the script"}},
      {"for entered again",
       {":top", "for #i 1 3", "  gosub top", "end_for"},
       {"Error in interpretation script (for)"}},
      {"for without end_for",
       {"for #i 1 3", "msg inside"},
       {"Can't find end of For 'End_For', check the script"}},
      {"repeat entered again",
       {":top", "repeat 2", "  gosub top", "end_repeat"},
       {"Error in interpretation script (repeat)"}},
      {"repeat without end_repeat",
       {"repeat 2", "msg inside"},
       {"Can't find end of Repeat 'End_Repeat', check the script"}},
      {"end_repeat without repeat",
       {"end_repeat", "msg after"},
       {"Error in interpretation script (end_repeat)"}},
      {"a count that does not compute",
       {"msg go", "repeat 5(3)", "end_repeat"},
       {"go", "(1): Operation missing (pos:2)"}},
      {"break outside a loop",
       {"break", "msg after"},
       {"Can't find end of condition, check the script"}},
      {"continue outside a loop",
       {"continue", "msg after"},
       {"Can't find end of condition, check the script"}},
      {"break to a loop end without its frame",
       {"break", "end_repeat", "msg after"},
       {"Nothing to break, check the script"}},
      {"goto a missing label", {"goto nowhere", "msg after"}, {notFoundLabel}},
      {"gosub a missing label", {"gosub nowhere", "msg after"}, {notFoundLabel}},
      {"switch without end_switch",
       {"switch 1", "case 1: msg one"},
       {"Can't find 'end_switch', check the script"}},
  });
}

// A missing variable at end_for is reported, and the script goes on even with a box.
TEST_F(ControlFlowTest, EndForWithoutItsVariableGoesOn) {
  // The stop in the cases above does not apply here: "after" follows the box, and the number in
  // parentheses is the line's index, counted from 0.
  RunCases({{"no frame",
             {"end_for", "msg after", "end_script"},
             {"(0): Can't define variable name (for)", "after"}}});
}

// With messages going to the log only, the script goes on after the faulty line.
TEST_F(ControlFlowTest, FaultsGoOnWhenTheMessageWasNotBoxed) {
  // The sends show what a fault leaves behind. A for without its end has already put its frame on
  // the stack (f1), and gosub has stored its line before the label turns out to be missing (g1). A
  // break that cannot find its frame does not jump, so the next line, end_repeat, runs and reports
  // a fault of its own.
  RunCases({{"if without end_if",
             {"if 1 = 1", "msg after", "end_script"},
             {"Can't find end of IF: 'End_IF', check the script", "after"}},
            {"end_while without while",
             {"end_while", "msg after", "end_script"},
             {"Can't find begin of While 'While', check the script", "after"}},
            {"for without end_for keeps its frame",
             {"for #i 1 3", "send", "end_script"},
             {"Can't find end of For 'End_For', check the script", "r0 f1 g0"}},
            {"break with too few frames is ignored",
             {"break", "end_repeat", "msg after", "end_script"},
             {"Nothing to break, check the script", "Error in interpretation script (end_repeat)",
              "after"}},
            {"gosub keeps its line when the label is missing",
             {"gosub nowhere", "send", "end_script"},
             {"Label 'nowhere' not found, check the script", "r0 f0 g1"}}},
           MessageOutput::Devnull);
}

// Faults that fail the line end in an error stop, which shows the line as rewritten.
TEST_F(ControlFlowTest, ErrorStops) {
  struct Case {
    Lines script;
    Lines shown;
  };
  // Starts at the closing parenthesis so that each case can put "(" and its line index in front,
  // as in "(1): Error, check the script!".
  const std::string error = "): Error, check the script!";
  // The texts are compared as beginnings, so the repeat case fixes no more than the kind of error.
  // A for without "#" gives two boxes: the message about the variable name, then the error stop
  // with the line itself.
  const Case cases[] = {
      {{"msg a", "for #i 1 x", "end_for"},
       {"a", "(1" + error + "EConvertError 'x' is not a valid whole number\r\nfor #i 1 x"}},
      {{"repeat abc", "end_repeat"}, {"(0" + error + "EConvertError"}},
      // for without a loop variable: the line cannot start a loop.
      {{"for i 1 3", "msg inside", "end_for"},
       {"(0): Can't define variable name",
        "(0" + error + "ERangeError for without a loop variable\r\nfor i 1 3"}},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    ASSERT_TRUE(h.Start(c.script));
    ASSERT_TRUE(h.WaitIdle());
    Lines shown = h.host.Texts("message_box");
    // Checked with ASSERT because the loop below uses the same index in both lists and would
    // otherwise read past the shorter one.
    ASSERT_EQ(shown.size(), c.shown.size()) << c.script[0];
    for (size_t i = 0; i < shown.size(); ++i) {
      // Cuts the shown text to the expected length, which leaves whatever follows it in the
      // message open.
      EXPECT_EQ(shown[i].substr(0, c.shown[i].size()), c.shown[i]) << c.script[0];
    }
    // The counterpart of a normal end: the runner has to remember that a failed line stopped it.
    EXPECT_TRUE(h.Runner().EndedWithError()) << c.script[0];
  }
}

}  // namespace
}  // namespace kestrix::testing
