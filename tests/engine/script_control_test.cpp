// Scripts starting, stopping, pausing, resuming and loading other scripts (and
// themselves), with several runners at once on real threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// What "say" saw: the script that ran it and the value of its #c at that moment.
struct Said {
  int script;
  // 0 also stands for a #c that is not set.
  int64_t c;
  // Lets gtest compare whole vectors of Said.
  bool operator==(const Said&) const = default;
};

// Guards said, which several runner threads append to while the test thread reads it.
std::mutex saidMutex;
std::vector<Said> said;

void Say(TScanThread& runner) {
  // Read before the lock is taken, so saidMutex is not held during the variable lookup.
  std::optional<std::string> c = ReadVar(runner, VarKind::Number, "c");
  std::lock_guard lock(saidMutex);
  // The script name must be a decimal slot number, since stoi throws on other text.
  said.push_back({std::stoi(runner.ScriptName), c ? std::stoll(*c) : 0});
}

// Hands out a copy, so callers can index it while runners go on appending.
std::vector<Said> SaidBy(int script) {
  std::lock_guard lock(saidMutex);
  std::vector<Said> out;
  for (const Said& s : said) {
    if (s.script == script) out.push_back(s);
  }
  return out;
}

// The order across scripts, which SaidBy cannot show.
std::vector<int> SpeakingOrder() {
  std::lock_guard lock(saidMutex);
  std::vector<int> out;
  for (const Said& s : said) out.push_back(s.script);
  return out;
}

// A script that runs for ever, counting its passes in #c.
const std::vector<std::string> kCounting = {"set #c #c + 1", "say", "wait 20"};

class ScriptControlTest : public ::testing::Test {
 protected:
  // Say has to be in the command table before a script starts. The records are global, so those of
  // an earlier test are dropped here.
  ScriptControlTest() : h(false) {
    h.commands[static_cast<size_t>(CommandIndex("say"))] = Say;
    std::lock_guard lock(saidMutex);
    said.clear();
  }

  // Starts a script as the Start button does, then leaves its tab as if another were shown.
  TScanThread& Run(int slot, std::vector<std::string> lines, bool shown = false) {
    // EXPECT and not ASSERT, because gtest allows ASSERT only in functions that return void.
    EXPECT_TRUE(h.Start(std::move(lines), slot));
    TScanThread& r = h.Runner(slot);
    // Set after the start, so the script's first lines may already have run with the earlier
    // value.
    r.ShownInEditor = shown;
    return r;
  }
  // Waits until the thread has really suspended, which can come later than the request to pause.
  bool PausedSuspended(int slot) {
    return Eventually([&] { return h.Runner(slot).suspension().Where() == SuspendPoint::Paused; });
  }
  // Counts what the slot said since the test began, over restarts too. To see a new run, callers
  // add the size they took before it.
  bool Passes(int slot, size_t count) {
    return Eventually([&] { return SaidBy(slot).size() >= count; });
  }
  // An event with an empty text still adds an element, so the size of the result is the number of
  // such steps.
  std::vector<std::string> Steps(const std::string& step, const std::string& script) {
    std::vector<std::string> out;
    for (const HostEvent& e : h.host.Events()) {
      if (e.step == step && e.script == script) out.push_back(e.text);
    }
    return out;
  }

  EngineHarness h;
};

TEST_F(ScriptControlTest, PauseAllExLeavesTheCallerRunningAndResumeAllWakesEveryone) {
  Run(1, kCounting);
  Run(2, kCounting);
  ASSERT_TRUE(Passes(1, 1) && Passes(2, 1));
  // The long wait holds the caller in its first pass, so it can be examined while it is still
  // running.
  Run(0, {"pause_script allex", "say", "wait 60s"});
  ASSERT_TRUE(PausedSuspended(1));
  ASSERT_TRUE(PausedSuspended(2));
  ASSERT_TRUE(Passes(0, 1));
  EXPECT_TRUE(h.Runner(0).Running());
  EXPECT_FALSE(h.Runner(0).Paused());

  // Script 1 is suspended by now, so this size cannot change before the resume.
  size_t before = SaidBy(1).size();
  Run(3, {"resume_script all", "end_script"});
  ASSERT_TRUE(Passes(1, before + 2)) << "script 1 goes on where it paused";
  // The last value before the pause and the first one after it are neighbours, such as 4 and 5; a
  // restart would give 1.
  EXPECT_EQ(SaidBy(1)[before].c, SaidBy(1)[before - 1].c + 1) << "with its variables";
  EXPECT_TRUE(Passes(2, 2));
}

TEST_F(ScriptControlTest, PauseAllPausesTheCallerToo) {
  Run(1, kCounting);
  Run(0, {"pause_script all", "say"});
  ASSERT_TRUE(PausedSuspended(0));
  ASSERT_TRUE(PausedSuspended(1));
  // The pause takes effect before the caller's next line, so its say has not run.
  EXPECT_TRUE(SaidBy(0).empty());
  // Resumed by a third script, the caller goes on after its pause_script line.
  Run(2, {"resume_script 0", "end_script"});
  EXPECT_TRUE(Passes(0, 1));
  // Resuming script 0 by number must leave script 1 suspended.
  EXPECT_EQ(h.Runner(1).suspension().Where(), SuspendPoint::Paused);
}

TEST_F(ScriptControlTest, PauseAndResumeOfAShownScriptPressTheButtons) {
  Run(1, kCounting, true);
  Run(0, {"pause_script 1", "wait 60s"});
  ASSERT_TRUE(PausedSuspended(1));
  Run(2, {"resume_script 1", "end_script"});
  // The step comes from the thread of script 2, so it is waited for and not read at once.
  ASSERT_TRUE(Eventually([&] { return !Steps("release_pause", "1").empty(); }));
  EXPECT_EQ(Steps("press_pause", "1").size(), 1u);
}

TEST_F(ScriptControlTest, StopOfAPausedScriptClearsItAndAStartBeginsAfresh) {
  TScanThread& target = Run(3, kCounting, true);
  ASSERT_TRUE(Passes(3, 2));
  // The target is suspended when the stop arrives, so the stop has to wake it before it can become
  // idle.
  PauseRunner(target);
  ASSERT_TRUE(PausedSuspended(3));
  Run(0, {"stop_script 3", "end_script"});
  ASSERT_TRUE(h.WaitIdle(3));
  EXPECT_FALSE(ReadVar(target, VarKind::Number, "c").has_value()) << "variables cleared";
  // A pause that survived the stop would hold up the next start.
  EXPECT_FALSE(target.Paused());
  // The stopper shows the stop after it has woken the target, so the target may be idle first.
  ASSERT_TRUE(Eventually([&] { return !Steps("stopped", "3").empty(); }));
  EXPECT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(Steps("stopped", "3").size(), 1u);

  // The entries of the first run stay in the list, so this marks where those of the second begin.
  size_t before = SaidBy(3).size();
  Run(1, {"start_script 3", "end_script"});
  ASSERT_TRUE(Passes(3, before + 1));
  EXPECT_EQ(SaidBy(3)[before].c, 1) << "from line 0 with fresh variables";
  EXPECT_TRUE(target.Running());
  EXPECT_FALSE(Steps("started", "3").empty());
}

TEST_F(ScriptControlTest, StartOfARunningScriptRestartsIt) {
  Run(3, kCounting);
  ASSERT_TRUE(Passes(3, 3));
  // Script 3 keeps running, so more old passes may follow this size. The search below therefore
  // looks for a 1 from here on instead of testing one entry. The old run had already said 3
  // values, so a new 1 can come only from a restart.
  size_t before = SaidBy(3).size();
  Run(0, {"start_script 3", "end_script"});
  ASSERT_TRUE(Eventually([&] {
    std::vector<Said> all = SaidBy(3);
    for (size_t i = before; i < all.size(); ++i) {
      if (all[i].c == 1) return true;
    }
    return false;
  }));
  EXPECT_TRUE(h.Runner(3).Running());
}

TEST_F(ScriptControlTest, StartWhileThePromptIsOpenClosesItAndBeginsAfresh) {
  Run(3, {"set $x prompt (first)", "say"});
  // The script is now held inside its first dialog, with say still to come.
  ASSERT_TRUE(Eventually([&] { return h.host.Prompts().size() == 1; }));
  Run(0, {"start_script 3", "end_script"});
  ASSERT_TRUE(Eventually([&] { return h.host.Prompts().size() == 2; }))
      << "the restarted script asks again from line 0";
  // Had the first dialog returned into the old run, say would have been recorded before the second
  // prompt.
  EXPECT_TRUE(SaidBy(3).empty()) << "the first dialog's line did not go on";
  // Answering the second dialog lets the restarted script reach its say.
  EXPECT_TRUE(h.host.ClosePrompt({"typed", 0, {}}));
  EXPECT_TRUE(Passes(3, 1));
}

TEST_F(ScriptControlTest, StartAndWaitReturnsWhenTheTargetEnds) {
  // Gives the runner its text without starting it; start_script then runs the lines stored there.
  h.Runner(3).SetLines({"say", "wait 30", "end_script"});
  Run(0, {"start_script 3 wait", "say", "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(SpeakingOrder(), (std::vector<int>{3, 0}));
  // Script 3 waits after its say, so a caller that had not waited could end while the target was
  // still running.
  EXPECT_FALSE(h.Runner(3).Running());
}

TEST_F(ScriptControlTest, StoppingTheWaitingCallerEndsItsWait) {
  h.Runner(3).SetLines({"say", "wait 60s"});
  TScanThread& caller = Run(0, {"start_script 3 wait", "say"});
  ASSERT_TRUE(Passes(3, 1));
  // The target has most of a minute left, so only this stop can end the caller's wait.
  StopRunner(caller, h.controls);
  ASSERT_TRUE(h.WaitIdle(0));
  // The wait ended through a stop, so the caller must not go on to its next line.
  EXPECT_TRUE(SaidBy(0).empty());
  EXPECT_TRUE(h.Runner(3).Running()) << "the target goes on";
}

TEST_F(ScriptControlTest, AScriptThatStartsOrStopsItselfStops) {
  // The caller's own slot by number for a start, no argument for a stop, and the own number for a
  // stop.
  for (const char* line : {"start_script 0", "stop_script", "stop_script 0"}) {
    {
      // The inner block releases the lock before Run. Held longer, it would block Say on the
      // runner's thread while this thread waits for idle.
      std::lock_guard lock(saidMutex);
      said.clear();
    }
    Run(0, {"say", line, "say"});
    ASSERT_TRUE(h.WaitIdle(0)) << line;
    // One entry is the say before the line. A real restart would say again and again and not
    // become idle.
    EXPECT_EQ(SaidBy(0).size(), 1u) << line;
  }
}

TEST_F(ScriptControlTest, StopAllExAndStopAll) {
  Run(1, kCounting);
  Run(2, kCounting);
  Run(0, {"stop_script allex", "say", "wait 60s"});
  ASSERT_TRUE(h.WaitIdle(1) && h.WaitIdle(2));
  ASSERT_TRUE(Passes(0, 1));
  EXPECT_TRUE(h.Runner(0).Running());
  // Script 0 is still inside its long wait, so the coming stop has to end a wait, a counting
  // script and its own caller.
  Run(1, kCounting);
  Run(3, {"stop_script all", "say"});
  for (int slot : {0, 1, 3}) EXPECT_TRUE(h.WaitIdle(slot)) << slot;
  EXPECT_TRUE(SaidBy(3).empty());
}

TEST_F(ScriptControlTest, FileNameTargets) {
  h.Runner(1).SetFileName("C:\\Scripts\\other.txt");
  h.Runner(2).SetFileName("C:\\Scripts\\myscript.txt");
  // Same bare name as slot 2 in another folder. A target is matched by the name without its
  // folder, and the lower slot wins.
  h.Runner(4).SetFileName("D:\\copy\\myscript.txt");
  Run(1, kCounting);
  Run(2, kCounting);
  Run(4, kCounting);
  Run(0, {"stop_script myscript.txt", "start_script missing.txt", "start_script all",
          "resume_script allex", "end_script"});
  // Script 0 logs its three failures and still reaches end_script, so a target that is not found
  // does not stop the caller.
  ASSERT_TRUE(h.WaitIdle(2));
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_TRUE(h.Runner(1).Running());
  EXPECT_TRUE(h.Runner(4).Running()) << "only the first script of that name";
  // "all" names no group for a start, nor "allex" for a resume.
  EXPECT_EQ(Steps("log", "0"),
            (std::vector<std::string>{"'missing.txt' not found.", "'all' not found.",
                                      "'allex' not found."}));
}

TEST_F(ScriptControlTest, TargetsWithoutRunnersOrLinesAreSkipped) {
  // Asking the harness for slot 6 gives it a runner, but one without lines; the slot 42 named
  // below has none.
  TScanThread& empty = h.Runner(6);
  Run(0, {"start_script 42", "stop_script 150", "pause_script 77", "start_script 6", "say",
          "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  // The say after the four skipped lines shows that the script went on.
  EXPECT_EQ(SaidBy(0).size(), 1u);
  // A start by number does not create the runner it lacks.
  EXPECT_EQ(h.table.At(42), nullptr);
  EXPECT_FALSE(empty.EverStarted()) << "a script without lines is not started";
}

TEST_F(ScriptControlTest, TimersOfAnotherScript) {
  TScanThread& other = Run(2, {"say", "wait 60s"});
  ASSERT_TRUE(Passes(2, 1));  // its timers started
  // Index 0 is timer1. Moving its start back by 50000 makes it read at least that much without a
  // real wait.
  other.TimerStartTicks[0] = other.TimerStartTicks[0] - 50000;
  other.StartTick = other.StartTick - 50000;
  // The four says see timer1 of script 2, the same after its reset, timer of script 2, and the
  // caller's own timer1, in this order.
  Run(0, {"set #c timer1.2", "say", "set timer1.2", "set #c timer1.2", "say", "set #c timer.2",
          "say", "set #c timer1", "say", "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  std::vector<Said> seen = SaidBy(0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_GE(seen[0].c, 50000);
  EXPECT_LT(seen[1].c, 10000) << "timer1 of script 2 was reset";
  EXPECT_GE(seen[2].c, 50000) << "its timer was not";
  EXPECT_LT(seen[3].c, 10000) << "the caller's own timer1 is its own";
}

// ---- load_script ----------------------------------------------------------------------

class LoadScriptTest : public ScriptControlTest {
 protected:
  LoadScriptTest() {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folder.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kestrix-load-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "Scripts");
  }
  // Runs before the base class destroys the harness, so runners may still exist; a test has to be
  // done with its files by its end.
  ~LoadScriptTest() override { std::filesystem::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::path file = folder / "Scripts" / name;
    // Binary mode keeps the line breaks exactly as given. The temporary stream closes at the end
    // of the statement, so the file is complete before a script reads it.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  std::filesystem::path folder;
};

TEST_F(LoadScriptTest, IntoAnotherTabThatIsNotRunning) {
  std::string path = Write("five.txt", "say\r\nwait 20\r\n");
  TScanThread& five = h.Runner(5);
  Run(0, {"load_script 5 " + path, "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  // The step names the slot, the path and the two lines loaded; the final line break adds no third
  // line.
  EXPECT_EQ(Steps("load_script", "0"), std::vector<std::string>{"5 " + path + " 2"});
  EXPECT_EQ(*five.LinesSnapshot(), (std::vector<std::string>{"say", "wait 20"}));
  EXPECT_EQ(five.FileName(), path);
  EXPECT_TRUE(five.ShownInEditor);
  EXPECT_FALSE(five.Running()) << "loading alone starts nothing";
}

TEST_F(LoadScriptTest, ABareNameComesFromTheScriptsFolder) {
  // The bare name is looked up in the Scripts folder below this one.
  h.options.SetProgramFolder(folder.string());
  // Bare line feeds and a last line without a break, unlike the file in the test before.
  Write("bare.txt", "say\nend_script");
  h.Runner(5);
  // The start with wait proves that the loaded text runs, and lets the test watch script 0 alone.
  Run(0, {"load_script 5 bare.txt", "start_script 5 wait", "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(SaidBy(5).size(), 1u);
}

// The script names its file in code page 1251; the file system has it in Unicode.
TEST_F(LoadScriptTest, ANameOutsideAsciiIsReadFromTheScriptsCodePage) {
  const std::filesystem::path file(u8"\u0441\u043a\u0440\u0438\u043f\u0442.txt");
  std::ofstream(folder / "Scripts" / file, std::ios::binary) << "say\r\n";
  // The same six letters as in the Unicode name, one byte each. The dot ends the last escape
  // because it is no hexadecimal digit.
  const std::string path = folder.string() + "/Scripts/\xF1\xEA\xF0\xE8\xEF\xF2.txt";
  TScanThread& five = h.Runner(5);
  Run(0, {"load_script 5 " + path, "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(*five.LinesSnapshot(), std::vector<std::string>{"say"});
}

TEST_F(LoadScriptTest, IntoARunningScriptReplacesItsTextAndRestartsIt) {
  // Steps of 100 tell the runs apart: fresh variables give 100, whereas a kept #c of 2 would give
  // 102.
  std::string path = Write("new.txt", "set #c #c + 100\nsay\nwait 20");
  TScanThread& five = Run(5, kCounting);
  ASSERT_TRUE(Passes(5, 2));
  Run(0, {"load_script 5 " + path, "end_script"});
  ASSERT_TRUE(Eventually([&] {
    for (const Said& s : SaidBy(5)) {
      if (s.c == 100) return true;
    }
    return false;
  })) << "the new text from line 0 with fresh variables";
  EXPECT_TRUE(five.Running());
  EXPECT_EQ(five.LinesSnapshot()->front(), "set #c #c + 100");
}

TEST_F(LoadScriptTest, IntoItselfGoesOnWithTheNewTextWithoutAStop) {
  std::string path = Write("self.txt", "say\nend_script\n");
  TScanThread& self = Run(0, {"set #c 7", "load_script 0 " + path, "say"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(SaidBy(0), (std::vector<Said>{{0, 7}})) << "line 0 of the new text, variables kept";
  EXPECT_EQ(*self.LinesSnapshot(), (std::vector<std::string>{"say", "end_script"}));
}

TEST_F(LoadScriptTest, FailuresOfTheNumberAndTheFile) {
  // Write is evaluated first and the file exists, so the failure lies in the slot x.
  TScanThread& caller = Run(0, {"load_script x " + Write("a.txt", "say"), "say"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_TRUE(caller.EndedWithError()) << "a number that is no number stops the script";
  // A missing file, unlike a bad number, is logged and the script goes on.
  Run(0, {"load_script 5 " + (folder / "none.txt").string(), "say", "end_script"});
  ASSERT_TRUE(h.WaitIdle(0));
  EXPECT_EQ(SaidBy(0).size(), 1u);
  // Both runs of slot 0 share one event list, so the latest entry is taken.
  EXPECT_EQ(Steps("log", "0").back(), "'" + (folder / "none.txt").string() + "' not found.");
}

// ---- the slot lock --------------------------------------------------------------------

// The Start and Stop buttons of a slot race a script that stops and starts the same slot:
// neither deadlocks, and when both are done a stop leaves the slot idle.
TEST_F(ScriptControlTest, WindowAndScriptStartsAndStopsOfOneSlotDoNotInterleave) {
  h.Runner(3).SetLines(kCounting);
  // Without end_script this repeats its four commands until stopped, always against slot 3.
  Run(0, {"stop_script 3", "start_script 3", "pause_script 3", "resume_script 3"});
  for (int i = 0; i < 150; ++i) {
    // StartRunner takes the text from the controls, as a press of the Start button would.
    h.controls.lines = kCounting;
    ASSERT_TRUE(StartRunner(h.table, 3, h.controls));
    std::this_thread::yield();
    StopRunner(h.Runner(3), h.controls);
  }
  // The script goes first: while it runs, its start_script could wake slot 3 again after the last
  // stop below.
  StopRunner(h.Runner(0), h.controls);
  ASSERT_TRUE(h.WaitIdle(0));
  StopRunner(h.Runner(3), h.controls);
  EXPECT_TRUE(h.WaitIdle(3));
}

}  // namespace
}  // namespace kestrix::testing
