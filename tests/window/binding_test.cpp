// Binding scripts and the panels to windows, on the simulated desktop: what each
// operation binds, and the texts it hands the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/message_catalog.h"
#include "engine/engine_commands.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"
#include "window/binding.h"
#include "window/binding_texts.h"

namespace kestrix::window {
namespace {

using platform::Hwnd;
using platform::Point;

// Top of the z-order first. The client's client area begins at screen point (104, 80),
// so its title bar lies above y 80; its pixel at client (100, 200) is 0x123456.
const std::string kScenario = R"({
  "screen": {"width": 1920, "height": 1080},
  "windows": [
    {"handle": 3001, "title": "Kestrix", "pid": 7, "rect": [1700, 800, 1900, 1000]},
    {"handle": 2002, "title": "Find", "pid": 5150, "owner": 2001, "rect": [1100, 200, 1300, 300]},
    {"handle": 2001, "class": "Notepad", "title": "notes.txt - Notepad", "pid": 5150,
     "rect": [1000, 100, 1600, 600], "client": [8, 50, 592, 492]},
    {"handle": 1001, "class": "Ultima Online", "title": "Ultima Online - Hero", "pid": 4242,
     "rect": [100, 50, 908, 692], "client": [4, 30, 804, 630], "pixels": [[100, 200, 1193046]]},
    {"handle": 2003, "title": "Hidden tool", "pid": 77, "owner": 2001, "visible": false,
     "rect": [0, 0, 10, 10]},
    {"handle": 2005, "title": "", "pid": 99, "rect": [0, 0, 0, 0]}
  ],
  "processes": [
    {"pid": 4242, "name": "client.exe", "memory": [{"address": 4096, "u32": [42]}]},
    {"pid": 5150, "name": "notepad.exe"}
  ]
})";

// Relative to the client origin (104, 80) this is (46, -20): inside the window but above its
// client area.
constexpr Point kTitleBar{150, 60};  // over the client's title bar
// Subtracting (104, 80) gives (100, 200), the one pixel the scenario paints.
constexpr Point kPixel{204, 280};    // the client's painted pixel
// The notepad's client area starts at (1008, 150), so this is (42, 250) within it. The Find window
// above it begins at x 1100 and does not cover the point.
constexpr Point kNotes{1050, 400};   // inside the notepad only
constexpr Point kNowhere{50, 1000};  // no window there

// EXPECT is used because the ASSERT macros need a function that returns void; a parse error is
// reported and the test goes on with whatever was parsed.
sim::Scenario LoadScenario() {
  sim::ScenarioResult result = sim::ParseScenario(kScenario);
  EXPECT_TRUE(result.ok) << result.error;
  return result.scenario;
}

class BindingTest : public ::testing::Test {
 protected:
  // The environment is put together from the members declared before it, and the table from the
  // environment, so their order in the class must stay as it is.
  BindingTest()
      : desktop(LoadScenario()),
        commands(DefaultCommandHandlers()),
        environment{desktop, host, options, evaluator, commands},
        table(environment) {}
  // The expected messages are English texts from the catalog. The language is set on the class and
  // not on this fixture, so TearDown has to put it back for the tests that follow.
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  void PointAt(Point p) { desktop.SetCursorPos(p.x, p.y); }
  // The runner's binding as "window/pid/process pid/access"; process 0 when none is open.
  std::string BindingOf(int slot) {
    // A slot that does not exist yet is created here, which is why asking about an unused script
    // gives "0/0/0" and does not fail.
    TScanThread& r = table.Create(slot);
    // Held in a local so that the process id and the access mask come from the same process.
    platform::ProcessRef process = r.WorkProcess();
    return std::to_string(r.WorkWindow.load()) + "/" + std::to_string(r.WorkProcessId.load()) +
           "/" +
           (process ? std::to_string(process->ProcessId()) + "/" + std::to_string(process->Access())
                    : std::string("0"));
  }
  // Gives the main work window's binding in the same form, so both kinds can be compared with the
  // same constants.
  std::string BindingOf(const WindowBinding& b) {
    return std::to_string(b.window) + "/" + std::to_string(b.processId) + "/" +
           (b.process
                ? std::to_string(b.process->ProcessId()) + "/" + std::to_string(b.process->Access())
                : std::string("0"));
  }

  sim::SimDesktop desktop;
  SilentHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands;
  RunnerEnvironment environment;
  RunnerTable table;
  WindowBinding mainWork;
};

const std::string kClientBinding = "1001/4242/4242/1080";  // access 0x438
const std::string kNotesBinding = "2001/5150/5150/1080";

// With lockAll off, just the script in the given slot is bound; slot 0 and the main work window
// stay empty. The inserted text ends in a blank, ready for the next parameter.
TEST_F(BindingTest, PickOverTheTitleBarBindsTheScriptAndGivesANegativeY) {
  PointAt(kTitleBar);
  PickResult pick = PickPointAndWindow(table, 2, mainWork, {.insertRelative = true});
  EXPECT_EQ(BindingOf(2), kClientBinding);
  EXPECT_EQ(BindingOf(0), "0/0/0");
  EXPECT_EQ(mainWork.window, 0u);
  EXPECT_EQ(pick.title, "Ultima Online - Hero");
  EXPECT_EQ(pick.handleText, "1001");
  EXPECT_EQ(pick.absoluteText, "150, 60");
  EXPECT_EQ(pick.relativeText, "46, -20");
  EXPECT_EQ(pick.insertText, "46, -20 ");
  EXPECT_TRUE(pick.logText.empty());
}

// Colours keep red in the low byte: 0x123456 is red 0x56 = 86, green 0x34 = 52, blue 0x12 = 18,
// and the hint lists them in that order, first decimal and then hexadecimal.
TEST_F(BindingTest, PickReadsTheColourAndInsertsOnlyWhatIsAsked) {
  PointAt(kPixel);
  PickResult abs =
      PickPointAndWindow(table, 0, mainWork, {.insertAbsolute = true, .showHex = true});
  EXPECT_EQ(abs.insertText, "204, 280 ");
  EXPECT_EQ(abs.relativeText, "100, 200");
  EXPECT_EQ(abs.colour, 0x123456u);
  EXPECT_EQ(abs.colourCaption, "0x123456");
  EXPECT_EQ(abs.colourHint, "rgb- 86 52 18\r\n        56  34  12");

  // Turning the colour off affects the texts alone; the window under the cursor is still bound.
  PickResult quiet = PickPointAndWindow(table, 0, mainWork, {.readColour = false});
  EXPECT_TRUE(quiet.insertText.empty());
  EXPECT_FALSE(quiet.colourRead);
  EXPECT_TRUE(quiet.colourCaption.empty());
  EXPECT_EQ(BindingOf(0), kClientBinding);
}

TEST_F(BindingTest, PickWithLockAllBindsEveryScriptAndTheMainWorkWindow) {
  // The slots have to exist before the pick, since binding covers the scripts present in the table
  // at that moment.
  for (int slot : {0, 3, 99}) table.Create(slot);
  PointAt(kNotes);
  PickPointAndWindow(table, 3, mainWork, {.lockAll = true});
  for (int slot : {0, 3, 99}) EXPECT_EQ(BindingOf(slot), kNotesBinding) << slot;
  EXPECT_EQ(BindingOf(mainWork), kNotesBinding);
}

// Binds a window first to show that a failed pick clears the earlier binding and does not keep it.
// With no window to measure from, the relative point equals the screen point.
TEST_F(BindingTest, PickOverNothingLogsAndLeavesTheScriptWithoutAWindow) {
  PointAt(kTitleBar);
  PickPointAndWindow(table, 0, mainWork, {});
  PointAt(kNowhere);
  PickResult pick = PickPointAndWindow(table, 0, mainWork, {});
  EXPECT_EQ(pick.logText, "Can't find work window");
  EXPECT_EQ(BindingOf(0), "0/0/0");
  EXPECT_EQ(pick.handleText, "0");
  EXPECT_EQ(pick.relativeText, "50, 1000");
}

// A line that runs while the binding changes still holds the old handle; it must keep
// working until that line ends.
TEST_F(BindingTest, RebindingLeavesTheOldProcessHandleUsable) {
  PointAt(kTitleBar);
  PickPointAndWindow(table, 0, mainWork, {});
  // A second reference to the client's process, taken before the script moves to the notepad; it
  // keeps that process usable after the runner has let go of it.
  platform::ProcessRef held = table.Create(0).WorkProcess();
  PointAt(kNotes);
  PickPointAndWindow(table, 0, mainWork, {});
  EXPECT_EQ(BindingOf(0), kNotesBinding);
  uint32_t value = 0;
  size_t done = 0;
  // Address 4096 holds 42 in process 4242 only, so the value proves the read still goes to the old
  // process.
  ASSERT_TRUE(desktop.ReadMemory(held, 4096, &value, sizeof value, &done));
  EXPECT_EQ(value, 42u);
}

TEST_F(BindingTest, PanelPicksSetTheMainWorkWindowOrTheSecondWindow) {
  PointAt(kTitleBar);
  PanelPick panel = PickPanelWindow(desktop, mainWork);
  EXPECT_EQ(BindingOf(mainWork), kClientBinding);
  EXPECT_EQ(panel.pointText, "46, -20");
  EXPECT_TRUE(panel.logText.empty());
  EXPECT_EQ(BindingOf(0), "0/0/0");  // scripts keep their windows

  // Picking a second window binds nothing by itself: the caller gets the handle and the caption to
  // show.
  SecondWindowPick second = PickSecondWindow(desktop);
  EXPECT_EQ(second.window, 1001u);
  EXPECT_EQ(second.groupCaption, "Set! For other window: (Ctrl+B)");

  PointAt(kNowhere);
  // As with scripts, a panel pick over empty space clears the window that was set before.
  EXPECT_EQ(PickPanelWindow(desktop, mainWork).logText, "Can't find work window");
  EXPECT_EQ(BindingOf(mainWork), "0/0/0");
  SecondWindowPick none = PickSecondWindow(desktop);
  EXPECT_EQ(none.window, 0u);
  EXPECT_EQ(none.errorText, "Can't find work window");
}

TEST_F(BindingTest, TheListShowsTitledWindowsInZOrderWithTheirMarks) {
  sim::ScenarioWindow longTitle;
  longTitle.handle = 2006;
  longTitle.title = std::string(91, 'x');
  longTitle.pid = 88;
  // The new window enters at the top of the z-order and so comes first in the list.
  ASSERT_TRUE(desktop.AddWindow(longTitle));
  // Each text starts with the process id, padded to four places. A ">" marks an owned window and a
  // "*" a hidden one, so the hidden tool below reads "  77 > * Hidden tool".
  WindowList visible = ListWindows(desktop, false, "notes.txt - Notepad", 2001);
  std::vector<std::string> texts;
  for (const WindowListEntry& e : visible.entries) texts.push_back(e.text);
  const std::string cut(80, 'x');  // titles are cut to 80 characters
  EXPECT_EQ(texts,
            (std::vector<std::string>{"  88 " + cut, "   7 Kestrix", "5150 > Find",
                                      "5150 notes.txt - Notepad", "4242 Ultima Online - Hero"}));
  // An index from 0. An entry is preselected when both its title and its handle match the
  // remembered ones.
  EXPECT_EQ(visible.selected, 3);

  WindowList all = ListWindows(desktop, true, "notes.txt - Notepad", 1001);
  // Seven windows exist by now; 2005 has no title and is left out even when hidden windows are
  // listed.
  ASSERT_EQ(all.entries.size(), 6u);
  EXPECT_EQ(all.entries[5].text, "  77 > * Hidden tool");
  EXPECT_EQ(all.entries[5].window, 2003u);
  EXPECT_EQ(all.selected, -1);  // the remembered handle has another title
}

TEST_F(BindingTest, ChoosingAnEntryBindsItAndShiftInsertsTheBareTitle) {
  WindowList all = ListWindows(desktop, true, "", 0);
  // Entry 4 is the hidden tool, last in z-order among the titled windows. Caption and inserted
  // text carry the title without process id or marks, and no blank is added after it.
  ListChoice hidden = BindFromList(table.Create(1), all.entries[4], true);
  EXPECT_EQ(hidden.caption, "Hidden tool");
  EXPECT_EQ(hidden.insertText, "Hidden tool");
  EXPECT_EQ(hidden.handleText, "2003");
  // The window and its process id are stored even though the process could not be opened, so a
  // binding may have an id without a process.
  EXPECT_EQ(BindingOf(1), "2003/77/0");  // no such process to open

  // Binding the same script again replaces window, process id and process together. Without Shift
  // there is nothing to insert.
  ListChoice owned = BindFromList(table.Create(1), all.entries[1], false);
  EXPECT_EQ(owned.caption, "Find");
  EXPECT_TRUE(owned.insertText.empty());
  EXPECT_EQ(BindingOf(1), "2002/5150/5150/1080");
}

// The returned text is the error message, and an empty one means success. Both scripts and the
// main work window then hold the same binding.
TEST_F(BindingTest, BindAllNeedsAWindowUnderTheCursor) {
  for (int slot : {0, 5}) table.Create(slot);
  PointAt(kNowhere);
  EXPECT_EQ(BindAllToWindowUnderCursor(table, mainWork), "Can't find work window");
  EXPECT_EQ(BindingOf(0), "0/0/0");
  PointAt(kTitleBar);
  EXPECT_EQ(BindAllToWindowUnderCursor(table, mainWork), "");
  EXPECT_EQ(BindingOf(0), kClientBinding);
  EXPECT_EQ(BindingOf(5), kClientBinding);
  EXPECT_EQ(BindingOf(mainWork), kClientBinding);
}

// The client is found by a search and not by the cursor, which is never placed here. Slot 4 has no
// runner before the call, while slot 0 exists and must stay unbound until the last argument asks
// for every script.
TEST_F(BindingTest, StartUpBindsTheClientToTheCurrentScriptOrToAll) {
  table.Create(0);
  BindAtStartUp(table, 4, mainWork, false);
  EXPECT_EQ(BindingOf(mainWork), kClientBinding);
  EXPECT_EQ(BindingOf(4), kClientBinding);
  EXPECT_EQ(BindingOf(0), "0/0/0");
  BindAtStartUp(table, 4, mainWork, true);
  EXPECT_EQ(BindingOf(0), kClientBinding);
}

// The direction depends on what is in front. With the program in the foreground the chosen window
// is raised; with another window there, the outcome asks the caller to show the program. TopClient
// ignores the two handles passed in: both are 2001, yet 1001 comes up.
TEST_F(BindingTest, SwitchBringsUpTheChosenWindowOrAsksForTheProgram) {
  const Hwnd program = 3001;
  struct Case {
    ClientWindowChoice choice;
    Hwnd script, mainWorkWindow;
    SwitchOutcome outcome;
    Hwnd foreground;
  };
  const Case cases[] = {
      {ClientWindowChoice::ActiveScript, 2001, 1001, SwitchOutcome::ClientRaised, 2001},
      {ClientWindowChoice::TopClient, 2001, 2001, SwitchOutcome::ClientRaised, 1001},
      {ClientWindowChoice::MainWork, 1001, 2002, SwitchOutcome::ClientRaised, 2002},
      {ClientWindowChoice::MainWork, 1001, 0, SwitchOutcome::NothingToRaise, program},
  };
  for (const Case& c : cases) {
    // Every round has to start from the program's window, because the round before may have raised
    // another one.
    desktop.SetForegroundWindow(program);
    EXPECT_EQ(SwitchProgramAndClient(desktop, program, c.choice, c.script, c.mainWorkWindow),
              c.outcome);
    EXPECT_EQ(desktop.GetForegroundWindow(), c.foreground);
  }
  desktop.SetForegroundWindow(1001);
  EXPECT_EQ(SwitchProgramAndClient(desktop, program, ClientWindowChoice::ActiveScript, 2001, 0),
            SwitchOutcome::ShowProgram);
  // The function leaves the foreground as it was in this direction; bringing the program up is
  // left to its caller.
  EXPECT_EQ(desktop.GetForegroundWindow(), 1001u);
}

TEST_F(BindingTest, InsertedTextsAndCaptions) {
  EXPECT_EQ(InsertionText(InsertSource::WorkWindowHandle, "1001"), "1001 ");
  EXPECT_EQ(InsertionText(InsertSource::Colour, "0x123456"), "0x123456 ");
  EXPECT_EQ(InsertionText(InsertSource::Point, "46, -20"), "46, -20 ");
  // The absolute point gets the suffix " abs" in place of the trailing blank that the other
  // sources receive.
  EXPECT_EQ(InsertionText(InsertSource::AbsolutePoint, "150, 60"), "150, 60 abs");
  // Padded to eight hexadecimal digits, unlike the six shown in captions.
  EXPECT_EQ(ColourHexInsertion(0x123456), "0x00123456 ");
  EXPECT_EQ(KeyInsertionText("F1").text, "{F1} ");
  KeyInsertion none = KeyInsertionText("");
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(none.errorText, "Set key");
  // Names of a single character are dropped, whether letter or digit; "F1" stays while "F" goes.
  EXPECT_EQ(KeyListNames({"F1", "A", "z", "7", "Space", "Num 1", "F"}),
            (std::vector<std::string>{"F1", "Space", "Num 1"}));
  EXPECT_EQ(DescribeColour(1193046, false).caption, "1193046");
  EXPECT_EQ(ParsePointText("46, -20"), (Point{46, -20}));
  // Both coordinates are required, so a lone number gives no point and not one with y 0.
  EXPECT_EQ(ParsePointText("46"), std::nullopt);
}

// No window is bound in this test: the relative form measures from whatever window lies under the
// cursor. Over the notepad (1050, 400) becomes (42, 250), and its colour is 0 because the scenario
// paints nothing there.
TEST_F(BindingTest, TheCaptionShowsTheCursorRelativeToTheWindowUnderIt) {
  PointAt(kPixel);
  EXPECT_EQ(CaptionCoordinatesText(desktop, CaptionCoordinates::Relative, false),
            "r.100,200  1193046");
  EXPECT_EQ(CaptionCoordinatesText(desktop, CaptionCoordinates::Absolute, true),
            "a.204,280  0x123456");
  EXPECT_EQ(CaptionCoordinatesText(desktop, CaptionCoordinates::Off, false), "");
  PointAt(kNotes);
  EXPECT_EQ(CaptionCoordinatesText(desktop, CaptionCoordinates::Relative, false), "r.42,250  0");
}

}  // namespace
}  // namespace kestrix::window
