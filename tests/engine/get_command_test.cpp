// get, eval and test run as scripts through the real runner on the simulated desktop;
// values are read back through msg boxes while the script still holds its variables.
#include "engine/get_command.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/message_catalog.h"
#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// The work window 1001 lies at 100, 50 to 900, 650 with a 790 by 570 client area from
// screen point 105, 75. Window 2002, black, covers its top-left corner, hiding the red
// pixel at client 10, 20; the green one at 700, 500 is in sight.
constexpr const char* kScenario = R"({
  "cursor": {"x": 105, "y": 75},
  "clipboard": "a b\r\nc",
  "windows": [
    {"handle": 2002, "class": "Cover", "pid": 5151, "rect": [100, 50, 400, 300],
     "color": 0, "pixels": [[3, 4, 16711680]]},
    {"handle": 1001, "class": "Ultima Online", "pid": 4242, "rect": [100, 50, 900, 650],
     "client": [5, 25, 795, 595], "color": 8421504,
     "pixels": [[10, 20, 255], [700, 500, 65280]]}],
  "processes": [{"pid": 4242, "name": "client.exe"}, {"pid": 5151, "name": "cover.exe"}]
})";

// "say" copies the runner's stores (CopyStores) while the script still has them.

class GetCommandTest : public ::testing::Test {
 protected:
  GetCommandTest() : h(true, kScenario) {
    h.commands[static_cast<size_t>(CommandIndex("say"))] = CopyStores;
  }
  void SetUp() override {
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    h.options.toLog = false;  // the log shows only what the commands write
  }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // Runs the script to its end; the texts of the message boxes of this run.
  Lines Run(Lines lines) {
    size_t before = h.host.Texts("message_box").size();
    lines.push_back("end_script");
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    Lines boxes = h.host.Texts("message_box");
    return Lines(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end());
  }
  // The one message box of a script of one get line followed by msg.
  std::string Shown(const std::string& line, const std::string& msg) {
    Lines boxes = Run({line, "msg " + msg});
    return boxes.size() == 1 ? boxes[0] : "<" + std::to_string(boxes.size()) + " boxes>";
  }
  Lines Logged() { return h.host.Texts("log"); }

  EngineHarness h;
};

std::string BadTarget(int line) {
  return "(" + std::to_string(line) + "): Can't define variable name";
}

TEST_F(GetCommandTest, MousePosIsRelativeToTheClientAreaUnlessAbs) {
  EXPECT_EQ(Run({"get mouse_pos #x #y", "msg #x #y", "get mouse_pos $x #y ABS", "msg $x #y"}),
            (Lines{"0 0", "105 75"}));
}

TEST_F(GetCommandTest, MousePosNeedsTwoVariables) {
  EXPECT_EQ(Run({"get mouse_pos #x y", "msg reached"}), Lines{BadTarget(0)});
}

struct ColorCase {
  const char* args;
  const char* shown;
};

// The screen shows the pixel where it is in sight; a black screen point, or a window
// given by handle, is captured from the window itself, covered or not.
TEST_F(GetCommandTest, ColorReadsTheScreenOrCapturesTheWindow) {
  const ColorCase cases[] = {
      {"700 500", "65280"},             // in sight, client coordinates
      {"805 575 abs", "65280"},         // in sight, screen coordinates
      {"10 20", "255"},                 // covered: the screen is black there
      {"3 4 2002", "16711680"},         // by handle
      {"103 54 2002 abs", "16711680"},  // by handle, from screen coordinates
      {"5000 5000 2002", "-6"},         // outside the window: the capture fails
      {"5000 5000 abs", "4294967295"},  // off the screen: the screen read fails
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(Shown(std::string("get color #c ") + c.args, "#c"), c.shown) << c.args;
  }
}

TEST_F(GetCommandTest, ColorTakesItsCoordinatesFromVariablesAndLogsAFailedCapture) {
  EXPECT_EQ(Run({"set logging on", "set #x 700", "get color $c #x 500", "msg $c",
                 "get color #c 5000 1 2002"}),
            Lines{"65280"});
  EXPECT_EQ(Logged(), Lines{"error retrieving pictures"});
}

TEST_F(GetCommandTest, ColorWithACoordinateThatIsNoNumberIsAnErrorStop) {
  Run({"get color #c 10 y", "msg reached"});
  EXPECT_TRUE(h.Runner().EndedWithError());
  for (const std::string& box : h.host.Texts("message_box")) EXPECT_NE(box, "reached");
}

struct TextCase {
  const char* line;
  const char* msg;
  const char* shown;
};

TEST_F(GetCommandTest, NumberFindsTheFirstWordThatConverts) {
  const TextCase cases[] = {
      {"get number #n #p abc 12", "#n #p", "2748 1"},  // abc is hexadecimal
      {"get number #n #p x 12", "#n #p", "12 2"},     {"get number #n #p", "#n #p", "-1 0"},
      {"get number #n #p a b c", "#n #p", "-1 3"},    {"get number $s #p 0FF", "$s #p", "0x0FF 1"},
      {"get number #n $p (x,-7)", "#n $p", "-7 2"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Shown(c.line, c.msg), c.shown) << c.line;
  }
}

TEST_F(GetCommandTest, WordPicksAWordOrTheRestOfTheText) {
  const TextCase cases[] = {
      {"get word $w 2 one two three", "[$w]", "[two]"},
      {"get word $w -1 one two three", "[$w]", "[two three]"},
      {"get word $w 0 one", "[$w]", "[]"},
      {"get word $w 2 a.b,c", "[$w]", "[b]"},
      {"get word $w 5 one", "[$w]", "[]"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Shown(c.line, c.msg), c.shown) << c.line;
  }
}

TEST_F(GetCommandTest, TargetsOfTheWrongKindStoreNothing) {
  const char* lines[] = {"get word #w 1 x", "get number #n p 5", "get color c 1 1",
                         "get clipboard #s", "get easyuo*1 v"};
  for (const char* line : lines) {
    EXPECT_EQ(Run({"set #w 9", line, "msg reached"}), Lines{BadTarget(1)}) << line;
  }
}

TEST_F(GetCommandTest, WordWithACountThatIsNoNumberIsAnErrorStop) {
  Run({"get word $w x one"});
  EXPECT_TRUE(h.Runner().EndedWithError());
}

TEST_F(GetCommandTest, ClipboardIntoAStringKeepsTheWholeText) {
  Run({"get clipboard $s", "say"});
  EXPECT_EQ(CopiedString("s"), "a b\r\nc");
}

TEST_F(GetCommandTest, ClipboardIntoAnArraySplitsByMode) {
  Run({"get clipboard %l string", "get clipboard %lw STRING WORD", "get clipboard %w", "say"});
  EXPECT_EQ(CopiedArray("l"), (Rows{{"a b"}, {"c"}}));
  EXPECT_EQ(CopiedArray("lw"), (Rows{{"a", "b", ""}, {"c", "", ""}}));
  EXPECT_EQ(CopiedArray("w"), (Rows{{"a", "b", "c", ""}}));
}

// The clipboard is data from outside: variables and functions in it stay as written.
TEST_F(GetCommandTest, ClipboardWordsAreNotEvaluated) {
  h.desktop().SetClipboardText("#x $s 0FF\nlast\n");
  Run({"set #x 5", "set $s text", "get clipboard %t string word", "say"});
  EXPECT_EQ(CopiedArray("t"), (Rows{{"#x", "$s", "0FF", ""}, {"last", "", "", ""}, {"", "", "", ""}}));
}

TEST_F(GetCommandTest, ClipboardKeepsCellsOutsideTheOnesWritten) {
  Run({"set %t [2 5] keep", "get clipboard %t", "say"});
  Rows t = CopiedArray("t");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0][0], "a");
  EXPECT_EQ(t[1][4], "keep");
}

TEST_F(GetCommandTest, ScriptsListsEachScriptWithItsState) {
  TScanThread& third = h.Runner(3);
  third.SetFileName("scripts\\loot\\three.txt");
  third.Control.Start(/*paused=*/true);
  h.Runner(0).SetFileName("scripts/zero.txt");
  Run({"get scripts %s", "say"});
  EXPECT_EQ(CopiedArray("s"), (Rows{{"0", "zero.txt", "runing"}, {"3", "three.txt", "paused"}}));
}

TEST_F(GetCommandTest, ScriptsNeedsAnArray) {
  EXPECT_EQ(Run({"get scripts #s", "msg reached"}), Lines{BadTarget(0)});
}

TEST_F(GetCommandTest, WindowPosStoresTheRectangleOfTheWorkWindowOrAHandle) {
  EXPECT_EQ(Run({"get windowpos 0 #x #y #w #h", "msg #x #y #w #h", "set #k 2002",
                 "get windowpos #k $x $y $w $h", "msg $x $y $w $h"}),
            (Lines{"100 50 800 600", "100 50 300 250"}));
  EXPECT_TRUE(Logged().empty());
}

TEST_F(GetCommandTest, WindowPosProblemsGoToTheLogOnly) {
  EXPECT_EQ(Run({"set #x -1", "get windowpos abc #x #y #w #h", "msg #x", "get windowpos 0 #x #y",
                 "msg #x #y", "get windowpos 0 x #y #w #h", "get windowpos 77 #x #y #w #h",
                 "msg #x #y #w #h"}),
            (Lines{"-1", "100 50", "0 0 0 0"}));
  EXPECT_EQ(Logged(), (Lines{"handle not recognized", "'width' or 'height' not recognized",
                             "'x' or 'y' not recognized", "windowpos false"}));
}

TEST_F(GetCommandTest, EasyUoReadsWhatSetWrote) {
  EXPECT_EQ(Run({"set easyuo*7 hello", "get easyuo*7 $v", "set #n 7", "get EasyUO*#n #w",
                 "get easyuo*missing $m", "msg $v #w [$m]"}),
            Lines{"hello 0 []"});
  EXPECT_EQ(h.desktop().RegistryRead(platform::RegistryRoot::CurrentUser, "Software\\EasyUO", "7"),
            "hello");
}

TEST_F(GetCommandTest, UnknownFormIsReportedAndStopsWhenBoxed) {
  EXPECT_EQ(Run({"get foo #x", "msg reached"}), Lines{"(0): Can't define operation"});
}

TEST_F(GetCommandTest, EvalRunsTheEvaluatedLine) {
  EXPECT_EQ(Run({"set $k msg", "eval ($k hi (there))", "eval ( eval (msg inner) ) trailing"}),
            (Lines{"hi (there)", "inner"}));
}

// The content is evaluated before it runs: the set line no longer names a variable.
TEST_F(GetCommandTest, EvalSubstitutesItsContentBeforeItRuns) {
  EXPECT_EQ(Run({"set #a 5", "eval (set #a 6)", "msg reached"}),
            Lines{"(1): Can't define variable name"});
}

TEST_F(GetCommandTest, EvalWithoutAClosedGroupRunsNothing) {
  EXPECT_EQ(Run({"eval (msg open", "eval", "msg reached"}), Lines{"reached"});
}

// "eval x (...)": the word after eval keeps the evaluator's eval function from taking
// the group, so each level runs the next eval line.
std::string NestedEvals(int levels, const std::string& inner) {
  std::string line = inner;
  for (int i = 0; i < levels; ++i) line = "eval x (" + line + ")";
  return line;
}

TEST_F(GetCommandTest, NestedEvalsRunUpToTheirBound) {
  EXPECT_EQ(Run({NestedEvals(kMaxEvalDepth, "msg deep")}), Lines{"deep"});
  EXPECT_FALSE(h.Runner().EndedWithError());
}

TEST_F(GetCommandTest, EvalsNestedBeyondTheBoundAreAnErrorStop) {
  Lines boxes = Run({NestedEvals(kMaxEvalDepth + 1, "msg deep"), "msg reached"});
  EXPECT_TRUE(h.Runner().EndedWithError());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("levels deep"), std::string::npos) << boxes[0];
  EXPECT_EQ(h.Runner().EvalDepth, 0);
  // The runner runs its next script normally.
  EXPECT_EQ(Run({"eval (msg again)"}), Lines{"again"});
}

TEST_F(GetCommandTest, EvalOfAnUnknownCommandTakesTheUnknownCommandPath) {
  h.options.stopOnUnknownCommand = true;
  ASSERT_TRUE(h.Start({"eval (frobnicate 1)", "msg reached", "end_script"}));
  ASSERT_TRUE(h.WaitPausedSuspended());
  EXPECT_EQ(h.host.Texts("press_pause").size(), 1u);
  Lines boxes = h.host.Texts("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("frobnicate"), std::string::npos) << boxes[0];
}

TEST_F(GetCommandTest, TestLogsTheWorkWindowsRectangles) {
  Run({"test"});
  EXPECT_EQ(Logged(), (Lines{"100 50  900 650", "0 0  790 570", "105 75  895 645  "}));
}

// A host with a tab strip lists its tabs; a tab whose number has no runner is stopped.
class TabHost : public RecordingHost {
 public:
  std::optional<std::vector<std::string>> ScriptTabCaptions(TScanThread&) override {
    return std::vector<std::string>{"5", "0"};
  }
};

TEST(GetScriptsHostTest, TheHostsTabsComeInTabOrder) {
  EngineHarness h(true, kScenario);
  h.commands[static_cast<size_t>(CommandIndex("say"))] = CopyStores;
  TabHost host;
  RunnerEnvironment environment{h.desktop(), host, h.options, h.evaluator, h.commands};
  RunnerTable table(environment);
  TestControls controls;
  controls.lines = {"get scripts %s", "say", "end_script"};
  ASSERT_TRUE(StartRunner(table, 0, controls));
  ASSERT_TRUE(Eventually([&] {
    TScanThread& r = table.Create(0);
    return !r.Running() && r.suspension().Where() == SuspendPoint::Idle;
  }));
  EXPECT_EQ(CopiedArray("s"), (Rows{{"5", "", "stoped"}, {"0", "", "runing"}}));
  table.ShutdownAll();
}

}  // namespace
}  // namespace kestrix::testing
