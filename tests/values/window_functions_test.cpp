// The functions on windows and the program, called through the evaluator against a
// simulated desktop with owned, hidden and nested windows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../engine/engine_harness.h"
#include "base/cp1251.h"
#include "engine/command_table.h"
#include "engine/set_command.h"
#include "engine/stores.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// Top of the z-order first; children stand just above their parent. 70010 is a dialog
// owned by the viewer, 70030 a hidden window below the notes window, 1001 a handle of the
// system's own range.
constexpr const char* kDesktop = R"({
  "foreground": 70020,
  "focus": 70021,
  "cursor": {"x": 60, "y": 30},
  "layout": "00000409",
  "windows": [
    {"handle": 70010, "class": "#32770", "title": "Find Dialog", "pid": 500, "owner": 70020,
     "rect": [100, 100, 300, 200]},
    {"handle": 70021, "class": "Edit", "title": "hello world", "pid": 500, "parent": 70020,
     "rect": [10, 10, 400, 50], "selection": [6, 11]},
    {"handle": 70022, "class": "Button", "title": "OK", "pid": 500, "parent": 70020,
     "rect": [500, 500, 560, 530]},
    {"handle": 70020, "class": "ViewerWnd", "title": "Report 7 - Viewer", "pid": 500,
     "rect": [0, 0, 800, 600], "layout": "00000419"},
    {"handle": 70040, "class": "Notepad", "title": "notes - Viewer", "pid": 700,
     "rect": [50, 50, 500, 400]},
    {"handle": 70030, "class": "ToolWnd", "title": "Hidden Tool - Viewer", "pid": 600,
     "visible": false, "rect": [0, 0, 100, 100]},
    {"handle": 70050, "class": "Shell_TrayWnd", "rect": [0, 1000, 1920, 1080]},
    {"handle": 1001, "class": "Low", "title": "low handle", "rect": [1500, 0, 1600, 100]}
  ],
  "processes": [
    {"pid": 500, "name": "viewer.exe"}, {"pid": 600, "name": "tool.exe"},
    {"pid": 700, "name": "notepad.exe"}, {"pid": 800, "name": "lonely.exe"}
  ]
})";

struct Case {
  std::string call;
  std::string expected;
};

// Keeps each log line the evaluator reports as "word: text", so that a test can compare both the
// reporting word and its message in one string.
class LogHost : public SilentHost {
 public:
  void WriteLogLine(TScanThread&, const std::string& word, const std::string& text) override {
    lines.push_back(word + ": " + text);
  }
  std::vector<std::string> lines;
};

class WindowFunctionsTest : public ValuesTest {
 protected:
  // The set command is entered in the table here because RunSet calls that table entry directly.
  WindowFunctionsTest() : ValuesTest(kDesktop) { RegisterSetCommand(commands); }

  // A call in a rest-of-line parameter, where blanks may stand inside its parentheses.
  std::string Fn(const std::string& text) { return Eval("msg " + text, -1); }
  void Check(const std::vector<Case>& cases) {
    // The rows run in order on one runner and one desktop, so a row that changes a window is seen
    // by the rows after it. A mismatch is reported with its call and the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(Fn(c.call), c.expected) << c.call;
  }
  // Runs a set line on the test's thread, as the runner would.
  void RunSet(const std::string& line) {
    // The handler gets only the runner as its argument, so the line has to be stored in
    // ScannedLine before the call.
    runner().ScannedLine = line;
    commands[static_cast<size_t>(CommandIndex("set"))](runner());
  }
  // Copies a script array into nested vectors for comparison as a whole. Script indexes start at
  // 1, the vectors at 0, so element [2 1] ends up in rows[1][0].
  std::vector<std::vector<std::string>> Array(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    auto dims = GetArraySize(runner(), name);
    // A missing array has no dimensions. Testing dims first ends the loop before it is
    // dereferenced, and the result is an empty list.
    for (size_t r = 1; dims && r <= dims->rows; ++r) {
      rows.emplace_back();
      for (size_t c = 1; c <= dims->cols; ++c) {
        rows.back().push_back(ReadArrayElement(runner(), name, r, c));
      }
    }
    return rows;
  }
};

// Several windows can fit one text, and the kind of match decides between them. "Viewer" is inside
// the titles of 70020 and 70040, and the later one wins; "viewer.exe" names process 500, whose
// topmost visible window is the dialog 70010, not the viewer itself.
TEST_F(WindowFunctionsTest, FindWindowSingleResult) {
  Check({
      {"findwindow ()", "70020"},                   // the foreground window
      {"findwindow (Report 7 - Viewer)", "70020"},  // the exact title
      {"findwindow (notepad)", "70040"},            // a class name
      {"findwindow (report)", "70020"},             // a title beginning with it, any case
      {"findwindow (find)", "70010"},               // an owned window above its owner
      {"findwindow (Viewer)", "70040"},             // the last visible title containing it
      {"findwindow (viewer.exe)", "70010"},         // the program's first visible window
      {"findwindow (700)", "70040"},                // a process id
      {"findwindow (tool.exe)", "0"},               // its only window is hidden
      {"findwindow (lonely.exe)", "0"},
      {"findwindow (Hidden)", "0"},
      {"findwindow (  notes - Viewer, )", "70040"},  // trimmed of non-word characters
      {"(findwindow)", "()"},                        // no argument list: nothing inserted
  });
}

// The hidden window 70030 stands below 70040 in the z-order. Once hidden windows count, it becomes
// the last title containing "Viewer" and replaces 70040 as the answer.
TEST_F(WindowFunctionsTest, HiddenWindowsCountWhileTheOptionShowsAllWindows) {
  options.showAllWindows = true;
  Check({{"findwindow (Hidden)", "70030"}, {"findwindow (Viewer)", "70030"}});
}

// The kind of the set target changes the result: an array gets a row for each match, from the top
// of the z-order down, where other targets get one handle.
TEST_F(WindowFunctionsTest, FindWindowIntoAnArrayListsEveryMatch) {
  RunSet("set %w findwindow (Viewer)");
  EXPECT_EQ(Array("w"), (std::vector<std::vector<std::string>>{{"70020", "Report 7 - Viewer"},
                                                               {"70040", "notes - Viewer"}}));
  // A program name lists processes instead of windows, so the row holds process id and name. The
  // array had two rows before; comparing it whole also shows that the second one is gone.
  RunSet("set %w findwindow (NOTEPAD.EXE)");
  EXPECT_EQ(Array("w"), (std::vector<std::vector<std::string>>{{"700", "notepad.exe"}}));
  // A single element receives one handle.
  RunSet("set $one findwindow (Viewer)");
  EXPECT_EQ(ReadVar(runner(), VarKind::String, "one"), "70040");
}

// A first word of 0 or one that is no number stands for the foreground window, 70020. An unknown
// relation gives the handle back unchanged, while a missing relative or an unknown window gives 0.
TEST_F(WindowFunctionsTest, GetWindowFollowsTheWindowTree) {
  Check({
      {"getwindow (0 child)", "70021"},  // the first child of the foreground window
      {"getwindow (x child)", "70021"},
      {"getwindow (70021 next)", "70022"},
      {"getwindow (70022 next)", "0"},
      {"getwindow (70022 first)", "70021"},
      {"getwindow (70040 first)", "70010"},  // the top-level windows' level
      {"getwindow (70021 owner)", "70020"},  // a child's parent
      {"getwindow (70010 Owner)", "70020"},  // an owned window's owner
      {"getwindow (70040 owner)", "0"},
      {"getwindow (70040 sideways)", "70040"},
      {"getwindow (424242 child)", "0"},
  });
}

TEST_F(WindowFunctionsTest, WindowTexts) {
  // Calls without a usable handle fall back to this window, so "()" and "(abc)" both read the
  // title of 70040.
  runner().LineWorkWindow = 70040;
  std::string longTitle(300, 'x');
  // The title is longer than the function returns: of 300 characters, 255 come back. The desktop
  // call is asserted because that row would mean nothing without the long title.
  ASSERT_TRUE(desktop.SetWindowText(70022, longTitle));
  Check({
      {"getwindowtext (70020)", "Report 7 - Viewer"},
      {"getwindowtext ()", "notes - Viewer"},  // the work window
      {"getwindowtext (abc)", "notes - Viewer"},
      {"getwindowtext (70022)", std::string(255, 'x')},
      {"getwindowtext (999)", ""},
      {"setwindowtext (70040 new  title)", "1"},
      {"setwindowtext (999 text)", "0"},
      {"setwindowtext (abc text)", "0"},
  });
  // Both blanks between the words survive, so the title is taken from the argument text as it
  // stands and not put together again from single words.
  EXPECT_EQ(desktop.WindowText(70040), "new  title");
  // In a condition a text result is inserted with quotes around it, which keeps the blank in
  // "hello world" from splitting it into two operands.
  EXPECT_EQ(evaluator.EvalWord(runner(), "supoponly getwindowtext(70021)", 1), "\"hello world\"");
}

// At 150,150 the dialog, the viewer and the notes window overlap, so "one" gives the topmost and
// "all" lists the three from top to bottom. At 400,300 the dialog no longer reaches the point,
// which leaves two. The cursor at 60,30 is over the edit control, and windowfromcursor returns
// that control without climbing to its window.
TEST_F(WindowFunctionsTest, WindowsUnderAPoint) {
  Check({
      {"windowfrompoint (20 20)", "70020"},        // the edit control climbs to its window
      {"windowfrompoint (20 20 child)", "70021"},  // the control itself
      {"windowfrompoint (150 150 one)", "70010"},
      {"windowfrompoint (150 150 all)", "70010/70020/70040"},
      {"windowfrompoint (400 300 a)", "70020/70040"},
      {"windowfrompoint (1550 50)", ""},  // a handle of the system's range
      {"windowfrompoint (10 1050)", ""},  // the task bar
      {"windowfrompoint (10 1050 c)", ""},
      {"windowfrompoint (1550 50 child)", "1001"},
      {"windowfrompoint (1900 900)", ""},
      {"windowfromcursor", "70021"},
  });
  // Every window the search hid is shown again.
  for (platform::Hwnd h : {70010, 70020, 70040}) EXPECT_TRUE(desktop.IsWindowVisible(h)) << h;
}

TEST_F(WindowFunctionsTest, WindowFromPointWithoutNumbersLogsTheFault) {
  // The fixture's own runners do not write to this host, so the test builds a second runner table
  // around it. The log is declared first and therefore outlives the environment and the table that
  // use it.
  LogHost log;
  RunnerEnvironment env{desktop, log, options, evaluator, commands};
  RunnerTable logged(env);
  TScanThread& r = logged.Create(0);
  r.LogScriptEvents = true;
  // The outer parentheses make an empty result visible: "()" means the call was replaced by
  // nothing, whereas a call left as written would still show its name.
  EXPECT_EQ(evaluator.EvalWord(r, "msg (windowfrompoint (a 10))", -1), "()");
  EXPECT_EQ(log.lines, std::vector<std::string>{"windowfrompoint: Wrong parameter specified"});
}

// The steps build on each other. The selection from 6 to 11 in "hello world" is "world"; replacing
// it gives "hello there, $x" and returns the handle of the control that was changed.
TEST_F(WindowFunctionsTest, SelectedTextOfTheFocusedControl) {
  EXPECT_EQ(Fn("getselectedtext"), "world");
  EXPECT_EQ(Fn("setselectedtext (there, $x)"), "70021");  // the text as written
  EXPECT_EQ(desktop.WindowText(70021), "hello there, $x");
  // The caret after the new text selects nothing.
  EXPECT_EQ(Fn("(getselectedtext)"), "()");
  ASSERT_TRUE(desktop.SetWindowText(70021, "whole"));
  // Only the foreground window changes here. The focus stays on 70021, a child of 70020, so
  // reading finds nothing and writing returns 0 and leaves the text alone.
  ASSERT_TRUE(desktop.SetForegroundWindow(70040));
  EXPECT_EQ(Fn("(getselectedtext)"), "()") << "the focus is not in the foreground window";
  EXPECT_EQ(Fn("setselectedtext (x)"), "0");
  EXPECT_EQ(desktop.WindowText(70021), "whole");
}

// A desktop whose only window has both the foreground and the focus, and for which no selection is
// given.
class NothingSelectedTest : public ValuesTest {
 protected:
  NothingSelectedTest()
      : ValuesTest(R"({"foreground": 70100, "focus": 70100,
                       "windows": [{"handle": 70100, "title": "all of it"}]})") {}
};

TEST_F(NothingSelectedTest, EmptySelectionAtTheStartGivesTheWholeText) {
  // An empty selection at position 0 counts as the whole text, unlike the empty selection behind
  // the inserted text in the test above, which gives nothing.
  EXPECT_EQ(Eval("msg getselectedtext", -1), "all of it");
}

// Reading and switching both act on the line's work window, so it is set before each group of
// calls. Window 70040 has no layout of its own and shows the desktop's. Short numbers are filled
// up with zeros to eight digits: 419 reads back as 00000419.
TEST_F(WindowFunctionsTest, KeyboardLayoutsOfTheWorkWindow) {
  runner().LineWorkWindow = 70040;
  EXPECT_EQ(Fn("getlayout"), "00000409");  // the desktop's layout
  runner().LineWorkWindow = 70020;
  EXPECT_EQ(Fn("getlayout"), "00000419");  // the window's own
  EXPECT_EQ(Fn("setlayout (10409)"), "1");
  EXPECT_EQ(Fn("getlayout"), "00010409") << "a variant keeps its whole number";
  runner().LineWorkWindow = 70040;
  EXPECT_EQ(Fn("getlayout"), "00000409") << "only the work window was asked to switch";
  runner().LineWorkWindow = 70020;
  EXPECT_EQ(Fn("setlayout (nonsense)"), "0");
  EXPECT_EQ(Fn("setlayout"), "setlayout");
  EXPECT_EQ(Fn("setlayout (419)"), "1");
  EXPECT_EQ(Fn("getlayout"), "00000419");
}

TEST_F(WindowFunctionsTest, ProgramFolderAndExecutable) {
  options.SetProgramFolder("C:\\Games\\Kestrix\\");
  options.SetExecutablePath("C:\\Games\\Kestrix\\kestrix.exe");
  // The folder comes back with its closing backslash, while the executable's path is reduced to
  // the file name.
  Check({{"homepath", "C:\\Games\\Kestrix\\"}, {"exefilename", "kestrix.exe"}});
}

TEST_F(WindowFunctionsTest, ArrayAddressGivesTheRecordAndItsSize) {
  // Storing one element at row 2, column 3 makes the array 2 by 3, and these are the sizes
  // expected behind the address.
  SetElement("t", 2, 3, "x");
  std::istringstream parts(Fn("arrayaddress (%t)"));
  uintptr_t address = 0;
  size_t rows = 0, cols = 0;
  parts >> address >> rows >> cols;
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(cols, 3u);
  const TvArray* record = reinterpret_cast<const TvArray*>(address);
  // The number must be the address of the stored record itself, not of a copy. It is compared and
  // read before the next call adds another array, since adding one may move the records.
  ASSERT_EQ(record, &runner().Vars.Lock()->ArrayVars.at(0));
  // The record counts from 0, so script element [2 3] is data[1][2].
  EXPECT_EQ(record->data[1][2], "x");
  // A missing array is created empty.
  std::string empty = Fn("arrayaddress (%fresh)");
  EXPECT_TRUE(empty.ends_with(" 0 0")) << empty;
  EXPECT_TRUE(GetArraySize(runner(), "fresh").has_value());
  EXPECT_EQ(Fn("arrayaddress"), "arrayaddress");
}

// ---- prompt ---------------------------------------------------------------------------

std::vector<std::string> Texts(const std::vector<PromptEntry>& entries) {
  std::vector<std::string> texts;
  for (const PromptEntry& e : entries) texts.push_back(e.text);
  return texts;
}

TEST(PromptFunctionTest, TheAnswerTakesTheKindOfTheSetTarget) {
  EngineHarness h(false);
  // The script's "flash" line is made to copy the variables at that point, so the test can read
  // them after the script has ended.
  h.commands[static_cast<size_t>(CommandIndex("flash"))] = CopyStores;
  // Answers are used in the order of the prompts, so they are queued before the script starts.
  // Each holds the typed text, the number of the chosen entry and the check marks; the mode
  // decides which of them becomes the result.
  h.host.QueuePromptAnswer({"Bob", 0, {}});
  h.host.QueuePromptAnswer({"", 0, {false, true, true}});
  h.host.QueuePromptAnswer({"", 2, {}});
  h.host.QueuePromptAnswer({"", 1, {}});
  // A string target asks for typed text, even with several words in the parentheses; an array
  // target allows several choices and a number target one. A leading parenthesised number is the
  // timeout and no entry: (#t) becomes 5 seconds, and red, green and blue remain.
  ASSERT_TRUE(h.Start({"set $who Ann", "set #t 5", "set $name prompt (Your name, $who)",
                       "set %pick prompt ((#t) red green blue)", "set #one prompt (yes no)",
                       "set $one #one", "log prompt (left right)", "flash", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  std::vector<PromptRequest> asked = h.host.Prompts();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].model.mode, PromptMode::Input);
  EXPECT_EQ(asked[0].model.label, "Your name, Ann");
  EXPECT_EQ(asked[0].timeoutSeconds, 0);
  EXPECT_EQ(asked[1].model.mode, PromptMode::SeveralChoices);
  EXPECT_EQ(Texts(asked[1].model.entries), (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(asked[1].timeoutSeconds, 5);
  EXPECT_EQ(asked[2].model.mode, PromptMode::OneChoice);
  // Without a set target, a second word makes it a choice.
  EXPECT_EQ(asked[3].model.mode, PromptMode::OneChoice);
  EXPECT_EQ(Texts(asked[3].model.entries), (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(CopiedString("name"), "Bob");
  // The marks false, true, true become one row with a 0 or 1 for each entry.
  EXPECT_EQ(CopiedArray("pick"), (std::vector<std::vector<std::string>>{{"0", "1", "1"}}));
  EXPECT_EQ(CopiedString("one"), "2");
  EXPECT_EQ(h.host.Texts("log").back(), "1");
}

TEST(PromptFunctionTest, AStopWhileTheDialogIsOpenClosesIt) {
  // No answer is queued, so the prompt stays open and the script waits in its first line.
  EngineHarness h(false);
  ASSERT_TRUE(h.Start({"set $x prompt (waiting)", "set $y 1"}));
  // The stop has to meet an open dialog. Without this wait it could arrive before the script has
  // reached the prompt.
  ASSERT_TRUE(Eventually([&] { return h.host.Prompts().size() == 1; }));
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  // Closing reports false when no prompt is open, so the call serves as a check that the stop has
  // already closed it.
  EXPECT_FALSE(h.host.ClosePrompt({})) << "the dialog was closed";
  EXPECT_EQ(h.host.Prompts().size(), 1u);
}

}  // namespace
}  // namespace kestrix::testing
