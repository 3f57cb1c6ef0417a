// The set command run as scripts through the real runner: assignments to numbers,
// strings and arrays, the reserved-word targets with their effects on the simulated
// desktop, and the registration point for the targets of later subsystems.
#include "engine/set_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "engine/stores.h"
#include "engine_harness.h"
#include "platform/sim/trace_writer.h"
#include "values/reserved_words.h"

namespace kestrix::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A client window (pid 4242) above a second window (pid 5151).
const char* const kTwoWindows = R"({
  "windows": [
    {"handle": 1001, "class": "Ultima Online", "pid": 4242, "rect": [100, 50, 900, 650],
     "client": [8, 30, 792, 612]},
    {"handle": 2002, "class": "Notepad", "pid": 5151, "rect": [0, 0, 400, 300],
     "client": [4, 20, 396, 296]}],
  "processes": [{"pid": 4242, "name": "client.exe"}, {"pid": 5151, "name": "notepad.exe"}]
})";

// "say" copies the runner's stores (CopyStores) while the script still has them.

// Runs the script once to its end; the texts of its message boxes so far.
std::vector<std::string> RunScript(EngineHarness& h, std::vector<std::string> lines) {
  // Without end_script the script would repeat and never become idle.
  lines.push_back("end_script");
  EXPECT_TRUE(h.Start(std::move(lines)));
  // A script that ends with an error becomes idle as well, so this wait also serves the cases that
  // expect a message.
  EXPECT_TRUE(h.WaitIdle());
  return h.host.Texts("message_box");
}

// Holds one harness whose say copies the stores. Message boxes pile up in it from run to run, so
// table tests that compare them exactly build a fresh harness for each case.
class SetCommandTest : public ::testing::Test {
 protected:
  // The scenario text describes the windows and processes of the simulated desktop; the default
  // has none.
  explicit SetCommandTest(const char* scenario = "{}") : h(true, scenario) {
    h.commands[static_cast<size_t>(CommandIndex("say"))] = CopyStores;
  }
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // The result also holds the boxes of earlier runs on h.
  std::vector<std::string> Run(std::vector<std::string> lines) {
    return RunScript(h, std::move(lines));
  }

  EngineHarness h;
};

// TEST_F creates fixtures without arguments, so a different scenario needs a subclass of its own.
class SetDesktopTest : public SetCommandTest {
 protected:
  SetDesktopTest() : SetCommandTest(kTwoWindows) {}
};

// ---------------------------------------------------------------------------------------
// Numbers and strings.

TEST_F(SetCommandTest, AssignsNumbersAndStrings) {
  struct Case {
    std::vector<std::string> lines;
    // Expected boxes in order. A value that does not compute shows its message and ends the
    // script, so the msg line adds nothing. The number in parentheses is the zero-based line. One
    // blank after the name separates it from the value and further blanks belong to the text:
    // three blanks before "two" leave two of them.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{"set #a 2+3*4", "msg #a"}, {"14"}},
      {{"set #a 5", "set #b #a * 2 - 1", "msg #b"}, {"9"}},
      {{"set #i 1", "set #i #i + 1", "set #i #i + 1", "msg #i"}, {"3"}},
      {{"set #a 0x10", "msg #a"}, {"16"}},
      {{"set #A 3", "msg #a"}, {"3"}},
      // Text without an operator stays as it is and converts to 0 in a number.
      {{"set #a 7", "set #a abc", "msg #a"}, {"0"}},
      {{"set #a 7", "set #a x+1", "msg #a"}, {"(1): Unrecognised character (pos:1 'x+1')"}},
      {{"set #a (5+3", "msg #a"}, {"(0): No closing parenthesis (pos:4 '(5+3')"}},
      {{"set $s test string", "msg $s"}, {"test string"}},
      {{"set $s   two blanks", "msg ($s)"}, {"(  two blanks)"}},
      {{"set $s \"a  b\"", "msg ($s)"}, {"(a  b)"}},
      {{"set $s x", "set $s", "msg ($s)"}, {"()"}},
      {{"set #n 4", "set $s n=#n", "msg $s"}, {"n=4"}},
  };
  for (const Case& c : cases) {
    // Names the line before the closing msg, so a case needs at least two lines; with one, the
    // index would wrap around.
    SCOPED_TRACE(c.lines[c.lines.size() - 2]);
    EngineHarness fresh;
    EXPECT_EQ(RunScript(fresh, c.lines), c.messages);
  }
}

// A message that does not go to a box lets the script go on with the old value.
TEST_F(SetCommandTest, ValueThatDoesNotComputeLeavesTheVariable) {
  // Sends messages to the tab's hint, which does not end the script the way a message box does.
  h.options.output = MessageOutput::Hint;
  Run({"set #a 7", "set #a 2*(3", "msg #a"});
  std::vector<std::string> hints = h.host.Texts("tab_hint");
  ASSERT_EQ(hints.size(), 2u);
  // Only the end is compared, because the hint puts other text in front of the message.
  EXPECT_TRUE(hints[0].ends_with("(1): No closing parenthesis (pos:4 '2*(3')")) << hints[0];
  EXPECT_TRUE(hints[1].ends_with("\r\n7")) << hints[1];
}

TEST_F(SetCommandTest, ScriptReferencesReachOtherScripts) {
  // Creates script 1, which the lines below write to without it ever being started. Slot 7 gets no
  // runner, and the assignment to it is passed over without a message.
  TScanThread& other = h.Runner(1);
  EXPECT_EQ(Run({"set #a.1 2+3", "set $s.1 hello there", "set %t.1 1|2/", "set #a.7 5", "set $n 1",
                 "set #b.$n 8", "msg done"}),
            std::vector<std::string>{"done"});
  EXPECT_EQ(ReadVar(other, VarKind::Number, "a"), "5");
  // The script number may itself be a variable: $n is 1, so #b.$n is #b of script 1.
  EXPECT_EQ(ReadVar(other, VarKind::Number, "b"), "8");
  EXPECT_EQ(ReadVar(other, VarKind::String, "s"), "hello there");
  // Row and column count from 1, so this is the second item of the first row.
  EXPECT_EQ(ReadArrayElement(other, "t", 1, 2), "2");
}

TEST_F(SetCommandTest, CommandLoggingAddsTheAssignedValue) {
  h.options.loggingCommands = true;
  Run({"set #a 2+3", "set #b 0x10", "set $s  hi", "set %a [1 2] 5", "set %l 1|2/"});
  std::vector<std::string> assignments;
  for (const std::string& text : h.host.Texts("log")) {
    // Other log entries, such as those for the commands themselves, are left out.
    if (text.find(" = ") != std::string::npos) assignments.push_back(text);
  }
  // Numbers appear computed, with 0x10 as 16. The string keeps its leading blank, hence two blanks
  // after the equals sign. The list form, %l, adds no entry.
  EXPECT_EQ(assignments,
            (std::vector<std::string>{"#a = 5", "#b = 16", "$s =  hi", "%a [ 1 2 ] = 5"}));
}

// ---------------------------------------------------------------------------------------
// Arrays.

TEST_F(SetCommandTest, ArrayForms) {
  struct Case {
    std::vector<std::string> lines;
    std::string array;
    // Rows are padded to the widest: 1|2/3/ gives a second row of "3" and "". A slash at the end
    // adds no row, while a bar at the end adds an empty column.
    Rows rows;
  };
  // Two rows of three, the starting array for the cases that overwrite, copy or resize.
  const std::string six = "set %a 1|2|3/4|5|6/";
  // List items have their variables replaced but are not computed, so #r + 1 with #r = 2 stays "2
  // + 1"; a value for one element is computed, so 7*6 is stored as 42. Writing element [2 3] grows
  // the array to two rows of three. Copying %a [2] takes row 2 and stores its items as three rows
  // of one. Index 0 and a missing row leave an empty array. A size of 1 2 keeps the top left part,
  // and a single size 3 makes three rows without columns.
  const Case cases[] = {
      {{six}, "a", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {{"set %a 1|2|3/4|5|6"}, "a", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {{"set %a 1|2/3/"}, "a", {{"1", "2"}, {"3", ""}}},
      {{"set %a 1|2|"}, "a", {{"1", "2", ""}}},
      {{"set %a x//y"}, "a", {{"x"}}},  // the line comment leaves "x"
      {{six, "set %a 7/"}, "a", {{"7"}}},
      {{six, "set %a"}, "a", {}},
      {{"set #r 2", "set %a #r|#r + 1"}, "a", {{"2", "2 + 1"}}},
      {{"set %a [2 3] 7*6"}, "a", {{"", "", ""}, {"", "", "42"}}},
      {{"set %a [1 2] hello world"}, "a", {{"", "hello world"}}},
      {{"set %a [2] x"}, "a", {{""}, {"x"}}},
      {{"set #r 2", "set %a [#r #r] #r * 3"}, "a", {{"", ""}, {"", "6"}}},
      {{six, "set %a [1 1] z"}, "a", {{"z", "2", "3"}, {"4", "5", "6"}}},
      {{"set %a [0 1] x"}, "a", {}},
      // A row that is no whole number makes the line a list.
      {{"set %a [x 1] 5|6/"}, "a", {{"x 1] 5", "6"}}},
      {{six, "set %b %a"}, "b", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {{six, "set %b %a [2]"}, "b", {{"4"}, {"5"}, {"6"}}},
      {{six, "set #r 1", "set %b %a [#r]"}, "b", {{"1"}, {"2"}, {"3"}}},
      {{six, "set %a %a [1]"}, "a", {{"1"}, {"2"}, {"3"}}},
      {{six, "set %b 9/", "set %b %a [5]"}, "b", {}},
      {{six, "set %b %none"}, "b", {}},
      {{six, "set size (%a 1 2)"}, "a", {{"1", "2"}}},
      {{six, "set #n 3", "set size (%a #n)"}, "a", {{}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    std::vector<std::string> lines = c.lines;
    // Must come last: it copies the stores before the end of the script clears them.
    lines.push_back("say");
    // Any box from an earlier case would still be listed, so one error also fails the cases after
    // it.
    EXPECT_EQ(Run(lines), std::vector<std::string>{});
    EXPECT_EQ(CopiedArray(c.array), c.rows);
  }
}

// An index that would take the machine's memory fails the line instead.
TEST_F(SetCommandTest, HugeArrayIndexStopsTheScript) {
  // The first line asks for ten thousand million elements, the second for 25 million; both must be
  // refused before the array grows.
  for (const char* line : {"set %a [100000 100000] x", "set size (%a 5000 5000)"}) {
    SCOPED_TRACE(line);
    EngineHarness fresh;
    std::vector<std::string> shown = RunScript(fresh, {"set %a 1/", line, "msg not reached"});
    // One box means that the msg line did not run.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("is too large"), std::string::npos) << shown[0];
    EXPECT_TRUE(fresh.Runner().EndedWithError());
  }
}

// A value that would grow past the limit of a line's text stops the script with a
// message naming the limit; the script never goes on with other text in its place.
TEST_F(SetCommandTest, TextsBeyondTheLengthLimitStopTheScript) {
  std::vector<std::string> doubling = {"set $a x"};
  // Twenty doublings bring one character to 2^20 = 1048576, the limit itself, so 21 are sure to go
  // past it.
  for (int i = 0; i < 21; ++i) doubling.push_back("set $a $a$a");
  std::string nested = "x";
  // Here the growth happens inside one line, through sixteen nested function results, and ends in
  // the other message.
  for (int i = 0; i < 16; ++i) nested = "chartohexf(" + nested + ")";
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {doubling, "expand beyond 1048576 characters"},
      {{"set $a " + nested}, "grows beyond 1048576 characters"},
  };
  for (const auto& [lines, limit] : cases) {
    SCOPED_TRACE(limit);
    EngineHarness fresh;
    std::vector<std::string> script = lines;
    script.push_back("msg not reached");
    std::vector<std::string> shown = RunScript(fresh, script);
    ASSERT_EQ(shown.size(), 1u);
    // The message may carry very long text, so a failure prints just its start.
    EXPECT_NE(shown[0].find(limit), std::string::npos) << shown[0].substr(0, 200);
    EXPECT_TRUE(fresh.Runner().EndedWithError());
  }
}

TEST_F(SetCommandTest, ArrayRowsJoinWithTheDelimiter) {
  // Quotes keep the blank in ', ', blanks around the quotes are dropped, and no value at all joins
  // the items with nothing between them.
  const std::pair<std::string, std::string> cases[] = {
      {"set delimiter ', '", "1, 2, 3"},
      {"set delimiter +", "1+2+3"},
      {"set delimiter   '-'  ", "1-2-3"},
      {"set delimiter", "123"},
  };
  for (const auto& [line, joined] : cases) {
    SCOPED_TRACE(line);
    // A delimiter set by one case must not reach the next.
    EngineHarness fresh;
    EXPECT_EQ(RunScript(fresh, {line, "set %a 1|2|3/", "msg %a [1]"}),
              std::vector<std::string>{joined});
  }
}

// A function's table (tabs and line breaks) from a plug-in function, and the choices of
// a prompt, which reads the target while it runs.
std::mutex promptMutex;
// Filled on the runner's thread and read by the test, both under promptMutex.
std::vector<std::string> promptTargets;

ReservedValue FakeTable(ReservedCall&) {
  // Tabs part the columns and line breaks the rows; the last row is one item short.
  return {Outcome::Insert, "a\tb\r\nc\td\re"};
}

ReservedValue FakePrompt(ReservedCall& call) {
  std::lock_guard lock(promptMutex);
  promptTargets.push_back(call.context.runner.PromptTarget);
  // Takes the parenthesised arguments out of the line, so they do not remain as part of the value.
  call.TakeArguments();
  // The blank at the end must not become a fourth element.
  return {Outcome::Insert, "1 0 1 "};
}

TEST_F(SetCommandTest, ArraysFromPluginFunctionsAndPrompts) {
  SetTargets targets;
  // Makes set treat xxx as a plug-in function, whose text becomes a table; other names keep their
  // real index.
  targets.SetReservedWordIndex([](std::string_view name) {
    return name == "xxx" ? kFirstPluginFunction : ReservedWordIndex(name);
  });
  // The environment holds a plain pointer, so targets has to live until the script has ended.
  h.environment.setTargets = &targets;
  h.evaluator.words().Register(ReservedWordIndex("xxx"), FakeTable);
  h.evaluator.words().Register(ReservedWordIndex("prompt"), FakePrompt);
  Run({"set %t xxx", "set %c prompt (a b c)", "set #n prompt (x y)", "say"});
  // The short row is padded with an empty item.
  EXPECT_EQ(CopiedArray("t"), (Rows{{"a", "b"}, {"c", "d"}, {"e", ""}}));
  EXPECT_EQ(CopiedArray("c"), (Rows{{"1", "0", "1"}}));
  std::lock_guard lock(promptMutex);
  EXPECT_EQ(promptTargets, (std::vector<std::string>{"%c", "#n"}));
}

// ---------------------------------------------------------------------------------------
// Reserved words.

TEST_F(SetCommandTest, TargetsThatAreNoSettableNameAreReported) {
  // A missing target or a bare # gets the same message as an unknown name. linedelay is settable,
  // so there the value is at fault, and the position comes without the quoted text.
  const std::pair<std::string, std::string> cases[] = {
      {"set sendexdelay 10", "(0): Can't define variable name"},
      {"set nosuchname 1", "(0): Can't define variable name"},
      {"set hotkeystart {F5}", "(0): Can't define variable name"},  // no hot-key list
      {"set lasttargetid 5", "(0): Can't define variable name"},    // nobody registered it
      {"set # 5", "(0): Can't define variable name"},
      {"set", "(0): Can't define variable name"},
      {"set linedelay 2*(3", "(0): No closing parenthesis (pos:4)"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    EngineHarness fresh;
    EXPECT_EQ(RunScript(fresh, {line, "msg not reached"}), std::vector<std::string>{message});
  }
}

TEST_F(SetCommandTest, RunnerSettings) {
  struct Case {
    std::vector<std::string> lines;
    // The value after set timer is ignored: 500 still gives 0, exact because the harness runs on a
    // virtual clock. Text that is no number falls back to 1 for linedelay and to 0 for monitor.
    std::string shown;  // what the last line, a msg, shows
  };
  const Case cases[] = {
      {{"wait 500", "set timer 500", "msg timer"}, "0"},
      {{"set linedelay 250", "msg linedelay"}, "250"},
      {{"set linedelay 0x10", "msg linedelay"}, "16"},
      {{"set linedelay abc", "msg linedelay"}, "1"},
      {{"set monitor 1+1", "msg monitor"}, "2"},
      {{"set monitor abc", "msg monitor"}, "0"},
      {{"set clickoffsetx 5", "set clickoffsety -3", "set findoffsetx 2*4", "set findoffsety 9",
        "msg clickoffsetx clickoffsety findoffsetx findoffsety"},
       "5 -3 8 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[c.lines.size() - 2]);
    EngineHarness fresh;
    EXPECT_EQ(RunScript(fresh, c.lines), std::vector<std::string>{c.shown});
  }
}

TEST_F(SetCommandTest, TimersResetOneAtATime) {
  TScanThread& other = h.Runner(1);
  // timer2.1 is the second timer of script 1, while plain timer is the caller's own.
  std::vector<std::string> shown =
      Run({"wait 500", "set timer", "set timer2.1", "msg timer", "msg timer1"});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "0");
  // set timer leaves timer1 alone, so it still includes the wait of 500.
  EXPECT_GE(std::stoi(shown[1]), 500);
  // Index 1 is timer2; its start moved to the current tick, which is at least 500 after the wait.
  EXPECT_GE(other.TimerStartTicks[1].load(), 500u);
  // Script 1 never started and its timer1 was not set, so this start is still 0.
  EXPECT_EQ(other.TimerStartTicks[0].load(), 0u);
}

// The line delay set by the script is waited before every later line.
TEST_F(SetCommandTest, LineDelayTakesEffectAtOnce) {
  EXPECT_EQ(Run({"set linedelay 250", "set timer 0", "msg timer", "say"}),
            std::vector<std::string>{"250"});
  EXPECT_TRUE(CopiedLineDelaySetByScript());
}

TEST_F(SetCommandTest, OptionsOfTheMainWindow) {
  // The options begin opposite to what the script sets, so no check can pass without a change. The
  // text abc counts as off.
  h.options.showTimerVar = false;
  h.options.stopOnUnknownCommand = true;
  h.options.showScriptProcessing = true;
  Run({"set showtimervar 1", "set stopscrunknowncommand 0", "set showscriptprocessing abc"});
  EXPECT_TRUE(h.options.showTimerVar.load());
  EXPECT_FALSE(h.options.stopOnUnknownCommand.load());
  EXPECT_FALSE(h.options.showScriptProcessing.load());
}

TEST_F(SetCommandTest, SizeProblemsAreLoggedWithEventLogging) {
  // The same three faulty lines run before and after set logging on; three entries and not six
  // show that the first round stayed silent.
  Run({"set %a 1/", "set size %a 1 2", "set size (a 1 2)", "set size (%a 1 2", "set logging on",
       "set size %a 1 2", "set size (a 1 2)", "set size (%a 1 2", "say"});
  std::vector<std::string> logged;
  for (const HostEvent& e : h.host.Events()) {
    if (e.step == "log" && e.caption == "size") logged.push_back(e.text);
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"sintax error", "array name not recognized",
                                              "sintax error"}));
  // None of the six lines may have resized the array.
  EXPECT_EQ(CopiedArray("a"), (Rows{{"1"}}));
}

TEST_F(SetCommandTest, ClipboardAndEasyUoValues) {
  // The part after the star names the registry value and may be a variable: #n is 7, so the last
  // line writes value 7. The clipboard text keeps its double blank.
  Run({"set clipboard hello  world", "set #n 7", "set easyuo*1 hello", "set EasyUO*#n 3+4"});
  EXPECT_EQ(h.desktop().ClipboardText(), "hello  world");
  auto read = [&](const std::string& name) {
    return h.desktop().RegistryRead(platform::RegistryRoot::CurrentUser, "Software\\EasyUO", name);
  };
  EXPECT_EQ(read("1"), "hello");
  EXPECT_EQ(read("7"), "3+4");  // the value is not computed
}

// ---------------------------------------------------------------------------------------
// The work window and its placement.

TEST_F(SetDesktopTest, WorkWindowRebindsToTheWindowsProcess) {
  TScanThread& runner = h.Runner();
  BindToGameClient(runner);
  // Holding this reference keeps the old process object usable across the rebind below.
  platform::ProcessRef old = runner.WorkProcess();
  ASSERT_TRUE(old);
  TScanThread& other = h.Runner(1);
  // abc is no window, so the first msg still shows 1001. Setting 2002 changes the process id along
  // with the window.
  EXPECT_EQ(Run({"set workwindow abc", "msg workwindow", "set workwindow 2002",
                 "msg workwindow workwindowpid", "set workwindow.1 1001"}),
            (std::vector<std::string>{"1001", "2002 5151"}));
  platform::ProcessRef bound = runner.WorkProcess();
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->ProcessId(), 5151u);
  EXPECT_EQ(bound->Access(), 0x438u);
  // The old handle stays usable for whoever still holds it.
  EXPECT_EQ(old->ProcessId(), 4242u);
  EXPECT_EQ(other.WorkWindow.load(), 1001u);
  EXPECT_EQ(other.WorkProcessId.load(), 4242u);
  // Script 1 never ran, yet the assignment from script 0 gave it a bound process.
  ASSERT_TRUE(other.WorkProcess());
  EXPECT_EQ(other.WorkProcess()->ProcessId(), 4242u);
}

TEST_F(SetDesktopTest, WindowPosMovesSizesAndStacks) {
  platform::Rect rect;
  Run({"set windowpos 10;20;300;200;2002"});
  ASSERT_TRUE(h.desktop().GetWindowRect(2002, rect));
  // The values are x, y, width and height: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(rect, (platform::Rect{10, 20, 310, 220}));
  platform::Rect client;
  ASSERT_TRUE(h.desktop().GetClientRect(2002, client));
  // The scenario's frame takes 8 across and 24 down, so 300 by 200 leaves 292 by 176.
  EXPECT_EQ(client, (platform::Rect{0, 0, 292, 176}));  // the frame is kept
  // The moved window also comes to the top.
  EXPECT_EQ(h.desktop().TopLevelWindows(), (std::vector<platform::Hwnd>{2002, 1001}));

  // Without a handle the work window moves; a negative width keeps the size, and the
  // height chooses the place: 1 on top, 4 at the bottom.
  Run({"set windowpos 5;5;(-1);1"});
  ASSERT_TRUE(h.desktop().GetWindowRect(1001, rect));
  // The width of 800 and height of 600 stay, so the corner moves to 805, 605; the 1 is not taken
  // as a height.
  EXPECT_EQ(rect, (platform::Rect{5, 5, 805, 605}));
  EXPECT_EQ(h.desktop().TopLevelWindows(), (std::vector<platform::Hwnd>{1001, 2002}));
  Run({"set windowpos 1;2;(-1);4"});
  ASSERT_TRUE(h.desktop().GetWindowRect(1001, rect));
  EXPECT_EQ(rect, (platform::Rect{1, 2, 801, 602}));
  EXPECT_EQ(h.desktop().TopLevelWindows(), (std::vector<platform::Hwnd>{2002, 1001}));
}

// The numbers may stand apart by semicolons or by blanks (the editor's hint writes
// blanks); each is computed on its own, so blanks join no digits and a minus sign
// subtracts from nothing.
TEST_F(SetDesktopTest, WindowPosNumbersApartBySemicolonsOrBlanks) {
  struct Case {
    std::vector<std::string> lines;
    platform::Rect rect;
  } cases[] = {
      {{"set windowpos 30 40 300 200 2002"}, {30, 40, 330, 240}},
      {{"set windowpos 7;8;-1;-1;2002"}, {7, 8, 307, 208}},
      {{"set windowpos 9 10 -1 -1 2002"}, {9, 10, 309, 210}},
      {{"set #x 50", "set windowpos  #x  50+5 ; 120 ;100 2002"}, {50, 55, 170, 155}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    // The cases share one desktop and depend on their order: both cases with -1 keep the 300 by
    // 200 that the first one set. In the last, 50+5 is one value, giving 50, 55 and the far corner
    // 170, 155.
    Run(c.lines);
    platform::Rect rect;
    ASSERT_TRUE(h.desktop().GetWindowRect(2002, rect));
    EXPECT_EQ(rect, c.rect);
  }
}

// The simulated placement beyond what windowpos asks for: below a given window, and a
// rectangle outside the scenario's coordinates, which changes nothing.
TEST_F(SetDesktopTest, SimulatedPlacementBelowAWindowAndOutOfRange) {
  sim::SimDesktop& desktop = h.desktop();
  // Places 1001 directly below 2002; with kNoSize the two zero sizes are ignored.
  ASSERT_TRUE(desktop.SetWindowPos(1001, 2002, 0, 0, 0, 0, platform::swp::kNoSize));
  EXPECT_EQ(desktop.TopLevelWindows(), (std::vector<platform::Hwnd>{2002, 1001}));
  EXPECT_FALSE(desktop.SetWindowPos(1001, 0, 1 << 25, 0, 10, 10, 0));
  // No window 3003 exists to go below, so the whole call is refused.
  EXPECT_FALSE(desktop.SetWindowPos(1001, 3003, 0, 0, 10, 10, 0));
  platform::Rect rect;
  ASSERT_TRUE(desktop.GetWindowRect(1001, rect));
  // This is the result of the first call, which neither refused call may disturb.
  EXPECT_EQ(rect, (platform::Rect{0, 0, 800, 600}));
  EXPECT_EQ(desktop.TopLevelWindows(), (std::vector<platform::Hwnd>{2002, 1001}));
}

// A small runner table on a traced desktop, for effects that only the trace shows.
TEST_F(SetCommandTest, PriorityOfTheRunnersThread) {
  std::ostringstream trace;
  // A desktop of its own that writes its calls to the stream, but shares the harness's clock.
  sim::SimDesktop traced(sim::Scenario{}, h.virtualClock,
                         std::make_unique<sim::TraceWriter>(trace));
  // Host, options, evaluator and commands come from the harness; the desktop alone is replaced.
  RunnerEnvironment environment{traced, h.host, h.options, h.evaluator, h.commands};
  RunnerTable table(environment);
  TestControls controls;
  controls.lines = {"set priority 0", "set priority 2",   "set priority 3",
                    "set priority 1", "set priority abc", "end_script"};
  ASSERT_TRUE(StartRunner(table, 0, controls));
  TScanThread& runner = *table.At(0);
  // This runner belongs to the local table, which the harness does not watch, so idleness is
  // checked by hand.
  ASSERT_TRUE(Eventually(
      [&] { return !runner.Running() && runner.suspension().Where() == SuspendPoint::Idle; }));
  // One line per set, in script order. abc gives 0, as the value 1 does, and not the -2 of the
  // number 0.
  EXPECT_EQ(trace.str(),
            "{\"op\":\"thread_priority\",\"priority\":-2}\n"
            "{\"op\":\"thread_priority\",\"priority\":2}\n"
            "{\"op\":\"thread_priority\",\"priority\":15}\n"
            "{\"op\":\"thread_priority\",\"priority\":0}\n"
            "{\"op\":\"thread_priority\",\"priority\":0}\n");
}

// ---------------------------------------------------------------------------------------
// Hot keys and registered targets.

class FakeHotKeys : public ScriptHotKeys {
 public:
  // Knows upper-case names only, so { f5 } passes only if set converts it and trims the blanks
  // first.
  bool IsKeyName(const std::string& name) override { return name == "F5" || name == "A"; }
  // Records the key whatever the answer, so the cases of refusal can still check what was passed.
  int Assign(TScanThread&, const ScriptHotKey& key) override {
    assigned.push_back(key);
    return answer;
  }
  bool LogFailures() override { return true; }

  // Returned to set, which hands it on as the script's error level: 0 for success, 1 for a key
  // that exists, 2 for one that cannot be added.
  int answer = 0;
  std::vector<ScriptHotKey> assigned;
};

TEST_F(SetCommandTest, HotKeysSetTheErrorLevel) {
  struct Case {
    std::string line;
    int answer;
    std::string errorLevel;
    std::string logged;  // "" when nothing is logged
    // Empty when Assign must not be called: levels 3 and 4 are decided by set itself, before it
    // has a usable key.
    std::string key;
    // A sum of ~ = 1, @ = 2 and ^ = 4, so ~@^ gives 7, logged as Ctrl + Alt + Shift.
    uint8_t flags;
  };
  const Case cases[] = {
      {"set hotkeystart ^{F5}", 0, "0", "", "F5", 4},
      {"set hotkeypause { f5 }", 0, "0", "", "F5", 0},
      {"set hotkeystart ~@^{a}", 1, "1", "Already exist and enabled. 'Ctrl + Alt + Shift + A'", "A",
       7},
      {"set hotkeystart @{F5}", 2, "2", "Can't add new HotKey. 'Alt + F5'", "F5", 2},
      {"set hotkeystart ^{F99}", 0, "3", "Unrecognized Key. 'F99'", "", 0},
      {"set hotkeystart F5", 0, "4", "Syntax error.", "", 0},
      {"set hotkeystart {  }", 0, "4", "Syntax error.", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EngineHarness fresh;
    FakeHotKeys hotKeys;
    hotKeys.answer = c.answer;
    SetTargets targets;
    targets.SetHotKeys(&hotKeys);
    // hotKeys and targets are reached through plain pointers and must live until the run is over.
    fresh.environment.setTargets = &targets;
    EXPECT_EQ(RunScript(fresh, {"set logging on", c.line, "msg errorlevel"}),
              std::vector<std::string>{c.errorLevel});
    std::vector<std::string> logged;
    for (const HostEvent& e : fresh.host.Events()) {
      // Entries of other commands are left out by their caption.
      if (e.step == "log" && e.caption.starts_with("hotkey")) logged.push_back(e.text);
    }
    EXPECT_EQ(logged,
              c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
    if (c.key.empty()) {
      EXPECT_TRUE(hotKeys.assigned.empty());
    } else {
      ASSERT_EQ(hotKeys.assigned.size(), 1u);
      EXPECT_EQ(hotKeys.assigned[0].key, c.key);
      EXPECT_EQ(hotKeys.assigned[0].flags, c.flags);
      // The two words share one call and differ in this flag.
      EXPECT_EQ(hotKeys.assigned[0].pause, c.line.starts_with("set hotkeypause"));
    }
  }
}

struct SeenCall {
  // Copies, so the record stays valid after the call has returned.
  std::string name, value;
  std::string owner;
  // Tells a plain target, where owner and caller are the same runner, from one with a script
  // number.
  bool ownRunner = false;
};

TEST_F(SetCommandTest, RegisteredTargetsGetTheComputedValue) {
  std::mutex mutex;
  std::vector<SeenCall> seen;
  SetTargets targets;
  targets.SetReservedWordIndex(ReservedWordIndex);
  auto record = [&](const SetTargetCall& call) {
    // The function runs on the runner's thread, and the test reads the list under the same lock.
    std::lock_guard lock(mutex);
    seen.push_back(
        {std::string(call.name), call.value, call.owner.ScriptName, &call.owner == &call.runner});
  };
  targets.Register("lasttargetid", record);
  // The false asks for the value as written, so 1+1 arrives uncomputed, while 5+5 for lasttargetid
  // arrives as 10.
  targets.Register("rvpassword", record, false);
  h.environment.setTargets = &targets;
  h.Runner(1);
  EXPECT_EQ(Run({"set lasttargetid 5+5", "set LastTargetId.1 0x20", "set rvpassword 1+1",
                 "set lasttargetid.9 1", "set hits 1", "msg not reached"}),
            std::vector<std::string>{"(4): Can't define variable name"});
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].name, "lasttargetid");
  EXPECT_EQ(seen[0].value, "10");
  EXPECT_TRUE(seen[0].ownRunner);
  // Text without an operator is passed on as it stands, even when it is a hexadecimal number.
  EXPECT_EQ(seen[1].value, "0x20");
  EXPECT_EQ(seen[1].owner, "1");
  EXPECT_EQ(seen[2].value, "1+1");
}

// With the reserved words known, a value that does not compute is reported before the
// name turns out not to be settable.
TEST_F(SetCommandTest, ReservedWordValuesAreComputedFirst) {
  SetTargets targets;
  targets.SetReservedWordIndex(ReservedWordIndex);
  h.environment.setTargets = &targets;
  EXPECT_EQ(Run({"set hits 2*(3"}),
            std::vector<std::string>{"(0): No closing parenthesis (pos:4)"});
}

// A prompt that the user's stop closed gives -1, which is not stored.
ReservedValue StoppedPrompt(ReservedCall& call) {
  call.TakeArguments();
  // Stops the script in the middle of its own line, as a user's stop during the dialog would.
  call.context.runner.Control.RequestStop();
  return {Outcome::Insert, "-1"};
}

TEST_F(SetCommandTest, StoppedPromptStoresNothing) {
  h.evaluator.words().Register(ReservedWordIndex("prompt"), StoppedPrompt);
  // The target lies in another script because the stop clears the variables of the caller, where
  // the value could not be checked afterwards.
  TScanThread& other = h.Runner(1);
  Run({"set #n.1 prompt (x y)"});
  // The variable exists with 0 and has not received the -1.
  EXPECT_EQ(ReadVar(other, VarKind::Number, "n"), "0");
}

}  // namespace
}  // namespace kestrix::testing
