// exec and execandwait of real child processes, and terminate, showwindow, injection and
// waitfortarget against the simulated desktop, run as scripts through the real runner.
#include "engine/program_commands.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so callers assert the number of lines before
// they index.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------------------
// Real programs: the simulated desktop starts them through the posix starter.

class RealProgramTest : public ::testing::Test {
 protected:
  RealProgramTest() : h(false) {}
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder, so tests running side by side don't share a report or
    // a child.
    folder = fs::temp_directory_path() / (std::string("kestrix_programs_") + info->name());
    // Removes what an interrupted earlier run left behind; otherwise the copy below would fail on
    // an existing file, and an old report could pass for a new one.
    fs::remove_all(folder);
    // The blank in the folder's name makes each command line depend on its quotes being
    // understood.
    fs::create_directories(folder / "tool dir");
    fs::copy_file(KESTRIX_TEST_CHILD, folder / "tool dir" / "child");
    h.desktop().UseRealProcesses(true);
    UseSay(h);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs a script to its end and returns what its say lines recorded. It blocks until the runner
  // is idle, so a script that must be stopped from outside is started directly instead.
  std::vector<std::string> Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    return SaidTexts();
  }
  // Quoted, because the path contains a blank.
  std::string Child() const { return "\"" + (folder / "tool dir" / "child").string() + "\""; }
  fs::path Report() const { return folder / "report.txt"; }

  EngineHarness h;
  fs::path folder;
};

// The child takes a report path, or - in these calls, and then the code to exit with. 201 shows
// that a code above 127 comes back unchanged and not as a negative number.
TEST_F(RealProgramTest, ExecAndWaitLeavesTheExitCodeInErrorlevel) {
  EXPECT_EQ(
      Run({"execandwait " + Child() + " - 3", "say errorlevel", "execandwait " + Child() + " - 0",
           "say errorlevel", "execandwait " + Child() + " - 201", "say errorlevel"}),
      (std::vector<std::string>{"3", "0", "201"}));
}

// The report holds the child's folder, its process id and then one line per further argument, so
// four arguments make six lines. Quotes group words, \" stands for a quote character, and other
// backslashes are kept, even at the end of c:\data\.
TEST_F(RealProgramTest, ArgumentsAndTheProgramsFolderReachTheChild) {
  fs::path before = fs::current_path();
  Run({"execandwait " + Child() + " \"" + Report().string() +
           R"(" 0 plain "with blanks" \"quoted\" c:\data\)",
       "say errorlevel"});
  std::vector<std::string> lines = ReadLines(Report());
  ASSERT_EQ(lines.size(), 6u);
  // The path is resolved before comparing because the temporary folder may be reached through a
  // symbolic link.
  EXPECT_EQ(fs::path(lines[0]), fs::canonical(folder / "tool dir"));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"plain", "with blanks", "\"quoted\"", "c:\\data\\"}));
  // The child is given its own working folder without the test process changing its own.
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(SaidTexts(), std::vector<std::string>{"0"});
}

// Both commands report the failed start as 2, the usual code for a file not found, and neither
// shows a fault: the say after each of them still runs.
TEST_F(RealProgramTest, AProgramThatCannotStartSetsErrorlevelAndTheScriptGoesOn) {
  EXPECT_EQ(Run({"execandwait " + (folder / "no such program").string(), "say errorlevel",
                 "exec " + (folder / "no such program").string(), "say errorlevel"}),
            (std::vector<std::string>{"2", "2"}));
}

// The word wait keeps the child running, so the script can finish only because exec does not wait.
// Its errorlevel of 0 therefore means started, not ended.
TEST_F(RealProgramTest, ExecStartsWithoutWaiting) {
  std::vector<std::string> out =
      Run({"exec " + Child() + " \"" + Report().string() + "\" wait", "say errorlevel"});
  EXPECT_EQ(out, std::vector<std::string>{"0"});
  // The script may be over before the child has written anything, hence the polling.
  ASSERT_TRUE(Eventually([&] { return fs::exists(Report()); }));
  std::vector<std::string> lines = ReadLines(Report());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(fs::path(lines[0]), fs::canonical(folder / "tool dir"));
  // The child would run on after the test, so it is ended through the process id it reported.
  kill(std::stoi(lines[1]), SIGKILL);
}

TEST_F(RealProgramTest, AStopEndsTheWaitForAProgramThatRunsOn) {
  ASSERT_TRUE(
      h.Start({"execandwait " + Child() + " \"" + Report().string() + "\" wait", "say never"}));
  // The report's existence proves that the child is running, so the stop arrives after the program
  // has started.
  ASSERT_TRUE(Eventually([&] { return fs::exists(Report()); }));
  StopRunner(h.Runner(), h.controls);
  EXPECT_TRUE(h.WaitIdle());
  EXPECT_TRUE(SaidTexts().empty());
  std::vector<std::string> lines = ReadLines(Report());
  ASSERT_GE(lines.size(), 2u);
  // The stop ends only the script's wait and leaves the program alive, which is why the test has
  // to end it.
  kill(std::stoi(lines[1]), SIGKILL);
}

// ---------------------------------------------------------------------------------------
// The simulated desktop.

constexpr const char* kDesktop = R"({
  "self": 7,
  "foreground": 2001,
  "windows": [
    {"handle": 2001, "title": "Notepad - a.txt", "pid": 100, "rect": [0, 0, 100, 100]},
    {"handle": 2002, "title": "my NOTEPAD", "pid": 101, "rect": [0, 0, 100, 100]},
    {"handle": 2003, "title": "notepad hidden", "pid": 102, "visible": false},
    {"handle": 2004, "title": "Notepad two", "pid": 100, "rect": [0, 0, 100, 100]},
    {"handle": 2005, "title": "Kestrix notepad", "pid": 7, "rect": [0, 0, 100, 100]},
    {"handle": 2006, "title": "", "pid": 104, "rect": [0, 0, 100, 100]},
    {"handle": 2007, "title": "Calculator", "pid": 103, "rect": [0, 0, 100, 100]},
    {"handle": 1001, "class": "Ultima Online", "title": "Ultima Online", "pid": 4242,
     "rect": [0, 0, 800, 600],
     "replies": [{"msg": 18209, "wparam": 0, "lparam": 0, "result": 17185}]},
    {"handle": 1002, "class": "Ultima Online", "title": "Second client", "pid": 4243,
     "rect": [0, 0, 800, 600]}
  ],
  "processes": [
    {"pid": 100, "name": "notepad.exe"}, {"pid": 101, "name": "notepad.exe"},
    {"pid": 102, "name": "notepad.exe"}, {"pid": 103, "name": "calc.exe"},
    {"pid": 104, "name": "untitled.exe"}, {"pid": 7, "name": "kestrix"},
    {"pid": 4242, "name": "client.exe", "memory": [{"address": 5000, "u32": [0, 1]}]},
    {"pid": 4243, "name": "client.exe"},
    {"pid": 105, "name": "done.exe", "exit": 9}
  ],
  "programs": [{"name": "backup.exe", "exit": 3}, {"name": "GONE.exe", "error": 2}]
})";

// Runs scripts against kDesktop and checks the calls that the desktop traces. The trace is
// declared before the harness because the harness is given its address and must be destroyed
// first.
class SimProgramTest : public ::testing::Test {
 protected:
  SimProgramTest() : h(true, kDesktop, &trace) {}
  void SetUp() override {
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    UseSay(h);
  }
  void TearDown() override {
    // The language and the target cursor lookup are process-wide, so both are put back for the
    // tests that follow.
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    SetTargetCursorAddress(nullptr);
  }
  void Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    ASSERT_TRUE(h.Start(std::move(lines)));
    ASSERT_TRUE(h.WaitIdle());
  }
  // The trace lines of one op.
  std::vector<std::string> Ops(const std::string& op) {
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) {
      // The op must open the line and its closing quote is part of the match, so one op is not
      // mistaken for another that merely begins with the same letters.
      if (line.find("{\"op\":\"" + op + "\"") == 0) lines.push_back(line);
    }
    return lines;
  }
  // Processes that have already ended are not listed: the scenario names nine, but process 105 has
  // an exit code, so eight are live at the start.
  std::vector<uint32_t> LivePids() {
    std::vector<uint32_t> pids;
    for (const auto& p : h.desktop().Processes()) pids.push_back(p.pid);
    return pids;
  }

  std::ostringstream trace;
  EngineHarness h;
};

// The text is matched anywhere in the title, whatever its case. Windows 2001 and 2004 both belong
// to process 100, which is ended once; the hidden window 2003 spares process 102; and process 7 is
// the desktop's own "self", so it is logged and kept.
TEST_F(SimProgramTest, TerminateEndsEveryShownMatchingProcessOnceButNeverItself) {
  Run({"terminate NotePad"});
  EXPECT_EQ(Ops("terminate"),
            (std::vector<std::string>{R"({"op":"terminate","pid":100,"exit_code":5})",
                                      R"({"op":"terminate","pid":101,"exit_code":5})"}));
  EXPECT_EQ(LivePids(), (std::vector<uint32_t>{102, 103, 104, 7, 4242, 4243}));
  EXPECT_EQ(h.host.Texts("log"),
            (std::vector<std::string>{"ended process 100 (Notepad - a.txt)",
                                      "ended process 101 (my NOTEPAD)",
                                      "process 7 (Kestrix notepad) is this program: not ended"}));
}

// An empty text is contained in every title, so it has to be refused and not searched for.
TEST_F(SimProgramTest, TerminateWithoutTextEndsNothing) {
  Run({"terminate"});
  EXPECT_TRUE(Ops("terminate").empty());
  EXPECT_EQ(LivePids().size(), 8u);
}

// The folder is the program's path up to and including its last backslash, and is empty when there
// is no path. Program names match in any case, as gone.exe finds GONE.exe. The trace also shows
// the different show values: 1 for execandwait and 5 for exec.
TEST_F(SimProgramTest, ProgramsStartInTheirOwnFolderAndExecAndWaitTakesTheirExitCode) {
  Run({R"(execandwait c:\tools\backup.exe /all d:\data\)", "say errorlevel", "execandwait gone.exe",
       "say errorlevel", R"(exec c:\games\tool.exe /x)", "say errorlevel"});
  EXPECT_EQ(SaidTexts(), (std::vector<std::string>{"3", "2", "0"}));
  EXPECT_EQ(Ops("exec"),
            (std::vector<std::string>{
                R"({"op":"exec","command":"c:\\tools\\backup.exe /all d:\\data\\",)"
                R"("folder":"c:\\tools\\","show":1})",
                R"({"op":"exec","command":"gone.exe","folder":"","show":1,"error":2,"ok":false})",
                R"({"op":"exec","command":"c:\\games\\tool.exe /x","folder":"c:\\games\\",)"
                R"("show":5})"}));
}

// The scenario gives runs-on.exe no exit code, so it never ends by itself. A ninth live process
// shows that it has started, and only then is the script stopped.
TEST_F(SimProgramTest, ExecAndWaitWaitsForAProgramThatRunsOnUntilAStop) {
  ASSERT_TRUE(h.Start({"execandwait runs-on.exe", "say never"}));
  // The trace is read only after the run; the process list is safe to read meanwhile.
  ASSERT_TRUE(Eventually([&] { return LivePids().size() == 9; }));
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(SaidTexts().empty());
}

// Calls the desktop directly to fix the three answers execandwait can meet: an ended process gives
// its exit code, a live one times out, and an unknown id fails and puts 6, the Windows code for an
// invalid handle, into code.
TEST_F(SimProgramTest, AnEndedProcessOfTheScenarioAnswersTheWaitAtOnce) {
  uint32_t code = 0;
  EXPECT_EQ(h.desktop().WaitForProcessEnd(105, 50, code), platform::kWaitIdle);
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(h.desktop().WaitForProcessEnd(4242, 50, code), platform::kWaitTimeout);
  EXPECT_EQ(h.desktop().WaitForProcessEnd(99999, 50, code), platform::kWaitFailed);
  EXPECT_EQ(code, 6u);
}

struct ShowCase {
  std::string line;
  std::vector<std::string> ops;  // show_window and foreground lines, in order
};

// Word 1 is the window's handle, with 0 for the work window 1001, and word 2 is the action in any
// case. The cmd values are the Windows show commands: 0 hide, 3 maximise, 5 show, 6 minimise, 9
// restore and 8 show without activating.
TEST_F(SimProgramTest, ShowWindowActsOnTheHandleOrTheWorkWindow) {
  const std::vector<ShowCase> cases = {
      {"showwindow 0 MINIMIZE", {R"({"op":"show_window","hwnd":1001,"cmd":6})"}},
      {"showwindow 1002 hide", {R"({"op":"show_window","hwnd":1002,"cmd":0})"}},
      {"showwindow 1002 Maximize", {R"({"op":"show_window","hwnd":1002,"cmd":3})"}},
      {"showwindow 0 restore", {R"({"op":"show_window","hwnd":1001,"cmd":9})"}},
      {"showwindow 0 show", {R"({"op":"show_window","hwnd":1001,"cmd":5})"}},
      // The action must be word 2: alone it is no handle, and the window is activated.
      {"showwindow MINIMIZE",
       {R"({"op":"foreground","hwnd":1001})", R"({"op":"show_window","hwnd":1001,"cmd":8})"}},
  };
  for (const ShowCase& c : cases) {
    // All the cases share one harness, so the trace is emptied before each line.
    trace.str("");
    Run({c.line});
    std::vector<std::string> ops;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) {
      // The two ops are filtered together, not through Ops, because their order relative to each
      // other is part of the expectation.
      if (line.find("show_window") != std::string::npos ||
          line.find("\"foreground\"") != std::string::npos) {
        ops.push_back(line);
      }
    }
    EXPECT_EQ(ops, c.ops) << c.line;
  }
}

// The three show calls are the minimise, the restore with 9, and the one that belongs to the
// activation itself.
TEST_F(SimProgramTest, ActivatingAMinimisedWindowRestoresItFirst) {
  Run({"showwindow 0 minimize", "showwindow"});
  EXPECT_FALSE(h.desktop().IsMinimized(1001));
  std::vector<std::string> shows = Ops("show_window");
  ASSERT_EQ(shows.size(), 3u);
  EXPECT_EQ(shows[1], R"({"op":"show_window","hwnd":1001,"cmd":9})");
  EXPECT_EQ(h.desktop().GetForegroundWindow(), 1001u);
}

// The message is first sent with wParam 0 as a question, and the scenario's window 1001 has the
// expected answer to it. Only then is the text, with its variable already replaced, stored as an
// atom whose number travels in lParam with wParam 1.
TEST_F(SimProgramTest, InjectionHandsTheTextToAnAnsweringAssistant) {
  Run({"set $who friend", "injection hello $who"});
  uint16_t atom = h.desktop().FindAtom("hello friend");
  ASSERT_NE(atom, 0);
  EXPECT_EQ(Ops("send"), (std::vector<std::string>{
                             R"({"op":"send","hwnd":1001,"msg":18209,"wparam":0,"lparam":0})",
                             R"({"op":"send","hwnd":1001,"msg":18209,"wparam":1,"lparam":)" +
                                 std::to_string(atom) + "}"}));
  EXPECT_FALSE(h.Runner().Paused());
}

TEST_F(SimProgramTest, InjectionWithoutAnAssistantPausesTheScript) {
  // Window 1002 has no prepared reply, so the question goes unanswered and no second message is
  // sent. The script then stays paused before its say line and has to be stopped by the test.
  h.Runner().WorkWindow = 1002;
  ASSERT_TRUE(h.Start({"injection hello", "say after"}));
  ASSERT_TRUE(h.WaitPausedSuspended());
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"Injection v309.05+ not found"});
  EXPECT_EQ(Ops("send").size(), 1u);
  EXPECT_TRUE(SaidTexts().empty());
  StopRunner(h.Runner(), h.controls);
  EXPECT_TRUE(h.WaitIdle());
}

// A plain number is in milliseconds, and s, m or h in either case scales it: 3m is 180000. Text
// without a readable number, or with an unknown unit, falls back to 10000, while a negative number
// means no wait at all.
TEST(TargetWaitTest, DeadlinesFromTheText) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"1500", 1500}, {"2s", 2000}, {"2S", 2000},  {"3m", 180000}, {"1h", 3600000},
      {"x", 10000},   {"", 10000},  {"5x", 10000}, {"-5", 0},      {"s", 10000},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(TargetWaitMs(text), ms) << text;
}

// The scenario gives process 4242 two 32-bit words from address 5000, holding 0 and 1. This
// address reads the 0, and the next function's, four bytes on, reads the 1.
std::optional<uint64_t> FlagAtFirstWord(uint8_t) {
  return 5000;
}
std::optional<uint64_t> FlagAtSecondWord(uint8_t) {
  return 5004;
}

// Stands in for say and stores the virtual time in the same list that SaidTexts returns. The lock
// is needed because the runner writes while the test may be reading.
void RecordClock(TScanThread& runner) {
  std::lock_guard lock(saidTextsMutex);
  saidTexts.push_back(std::to_string(runner.env().desktop.clock().NowMs()));
}

// The two runs add to one list: three stamps from the first and two from the second. Gaps 0 and 1
// are the 2 s wait and the default 10 s wait, gap 3 is the wait with the cursor shown, and gap 2
// only separates the runs, so it is not checked.
TEST_F(SimProgramTest, WaitForTargetReturnsAtTheDeadlineOrWhenTheCursorShows) {
  h.commands[static_cast<size_t>(CommandIndex("say"))] = RecordClock;
  SetTargetCursorAddress(FlagAtFirstWord);  // reads 0: no targeting cursor
  Run({"say", "waitfortarget 2s", "say", "waitfortarget", "say"});
  SetTargetCursorAddress(FlagAtSecondWord);  // reads 1: the cursor is shown
  Run({"say", "waitfortarget 1h", "say"});
  std::vector<std::string> t = SaidTexts();
  ASSERT_EQ(t.size(), 5u);
  auto elapsed = [&](size_t i) { return std::stoll(t[i + 1]) - std::stoll(t[i]); };
  EXPECT_GE(elapsed(0), 2000);
  EXPECT_LT(elapsed(0), 2100);
  EXPECT_GE(elapsed(1), 10000);
  EXPECT_LT(elapsed(1), 10100);
  // The deadline is an hour, so a gap this short can only come from seeing the cursor.
  EXPECT_LT(elapsed(3), 100);
}

}  // namespace
}  // namespace kestrix::testing
