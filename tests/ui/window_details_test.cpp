// The smaller pieces of the main window: the priority of new runners, the keyboard
// layout chosen at start-up, the drawing of the tabs, the file-name hints and the capture
// preview.
#include <QMouseEvent>

#include "app/ui/capture_preview.h"
#include "app/ui/script_tab_bar.h"
#include "input/keyboard_layouts.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class WindowDetailsTest : public UiTest {
 protected:
  // Runs a one-line script in the selected tab until it has ended by itself.
  void RunToEnd(int slot, std::vector<std::string> lines = {"end_script"}) {
    window->editor().SetLines(std::move(lines));
    Start()->click();
    ASSERT_TRUE(Eventually([&] {
      return !Runner(slot).Running() && Runner(slot).suspension().Where() == SuspendPoint::Idle;
    }));
  }
  std::string PriorityRecord(int priority) {
    return "{\"op\":\"thread_priority\",\"priority\":" + std::to_string(priority) + "}";
  }
};

TEST_F(WindowDetailsTest, ARunnerTakesThePriorityPositionAtItsCreation) {
  struct Case {
    int position;
    int priority;
  };
  const std::vector<Case> cases = {{0, -2}, {1, 0}, {2, 2}, {3, 15}};
  for (const Case& c : cases) {
    Open();
    window->model().SetScriptPriority(c.position);
    window->bAddClick();
    // a later change leaves the runner as it was
    window->model().SetScriptPriority(c.position == 1 ? 3 : 1);
    trace.str("");
    RunToEnd(1);
    EXPECT_NE(trace.str().find(PriorityRecord(c.priority)), std::string::npos)
        << "position " << c.position << ": " << trace.str();
    window.reset();
  }
}

TEST_F(WindowDetailsTest, TheFirstTabTakesTheStartingPriorityPosition) {
  Open();
  EXPECT_EQ(window->ScriptPriority(), 2);
  trace.str("");
  RunToEnd(0);
  EXPECT_NE(trace.str().find(PriorityRecord(2)), std::string::npos) << trace.str();
}

// The layout is chosen once, when the window is created: a later change of the user's
// layouts does not change what say types in until the next start.
TEST_F(WindowDetailsTest, TheSecondLayoutIsChosenAtStartUp) {
  struct Case {
    const char* first;   // value "1" of the Preload key
    const char* second;  // value "2"
    const char* chosen;
  };
  // The first row takes value "2", the second takes value "1": in both, the choice is the layout
  // that is not 00000409.
  const std::vector<Case> cases = {
      {"00000409", "00000419", "00000419"},
      {"00000422", "00000409", "00000422"},
  };
  const std::string key = "Keyboard Layout\\Preload";
  auto setPreload = [&](const char* first, const char* second) {
    desktop.RegistryWrite(platform::RegistryRoot::CurrentUser, key, "1", first);
    desktop.RegistryWrite(platform::RegistryRoot::CurrentUser, key, "2", second);
  };
  for (const Case& c : cases) {
    setPreload(c.first, c.second);
    Open();
    // Both values are overwritten while the window is open. If SecondLayout read the registry
    // again, it would return 00000415 instead of the row's choice.
    setPreload("00000415", "00000415");
    EXPECT_EQ(SecondLayout(desktop), c.chosen);
    window.reset();
  }
  // The last window is closed by now, so the answer comes from the registry as it was last
  // written.
  EXPECT_EQ(SecondLayout(desktop), "00000415") << "a program that has ended holds no choice";
}

TEST_F(WindowDetailsTest, TheSelectedTabIsATallerTabAndBoldInTheDescriptionRow) {
  Open();
  window->bAddClick();
  window->bAddClick();
  // Two additions give tabs 0 to 2; choosing the middle one leaves an unselected tab on either
  // side to compare with.
  window->SelectTabAt(1);
  auto* numbers = Find<ScriptTabBar>("tScript");
  auto* descriptions = Find<ScriptTabBar>("tScriptDesc");
  EXPECT_EQ(numbers->DrawnRect(1).height(), 23);
  for (int i : {0, 2}) {
    EXPECT_EQ(numbers->DrawnRect(i).height(), 22) << i;
    EXPECT_GE(numbers->DrawnRect(i).width(), 23) << i;
    EXPECT_TRUE(numbers->TabFont(i).bold()) << "the number row's captions are all bold";
  }
  EXPECT_EQ(descriptions->currentIndex(), 1);
  EXPECT_TRUE(descriptions->TabFont(1).bold());
  EXPECT_FALSE(descriptions->TabFont(0).bold());
  EXPECT_FALSE(descriptions->TabFont(2).bold());
  EXPECT_EQ(descriptions->height(), 26) << "one row of 22 pixels plus 4";

  // Moving the selection must also undo the old tab's look, so the height and the bold font are
  // checked on the tab left behind as well as on the new one.
  window->SelectTabAt(2);
  EXPECT_EQ(numbers->DrawnRect(2).height(), 23);
  EXPECT_EQ(numbers->DrawnRect(1).height(), 22);
  EXPECT_TRUE(descriptions->TabFont(2).bold());
  EXPECT_FALSE(descriptions->TabFont(1).bold());
}

// Starts each test with two tabs whose scripts come from files, alpha.txt in tab 0 and
// beta.250.txt in tab 1, and with file-name hints switched on. The mouse is simulated by events
// sent to the number row.
class TabHintTest : public WindowDetailsTest {
 protected:
  void SetUp() override {
    WindowDetailsTest::SetUp();
    Open();
    window->options().showScriptFileNames = true;
    WriteBytes(std::filesystem::path(Folder()) / "Scripts" / "alpha.txt", "say a\r\n");
    WriteBytes(std::filesystem::path(Folder()) / "Scripts" / "beta.250.txt", "say b\r\n");
    ASSERT_TRUE(window->LoadScriptFile(Folder() + "Scripts/alpha.txt"));
    // A file is loaded into the selected tab, so the second tab has to be added between the two
    // loads.
    window->bAddClick();
    ASSERT_TRUE(window->LoadScriptFile(Folder() + "Scripts/beta.250.txt"));
    row = Find<ScriptTabBar>("tScript");
  }
  void MoveTo(QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, row->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the event before it returns, so a test can check the hint straight after
    // a move.
    QApplication::sendEvent(row, &move);
  }
  void MoveOntoTab(int index) { MoveTo(row->tabRect(index).center()); }
  bool Shown() { return window->tabHint().window()->isVisible(); }
  QString Text() { return window->tabHint().window()->text(); }

  ScriptTabBar* row = nullptr;
};

TEST_F(TabHintTest, MovingOntoATabNamesItsFileBelowTheRow) {
  EXPECT_TRUE(row->tabToolTip(0).isEmpty()) << "a hint window, not a tool tip";
  MoveOntoTab(0);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "alpha.txt");
  // The hint's left edge is that of the row, and its top lies 8 pixels under the row's bottom
  // edge.
  EXPECT_EQ(window->tabHint().window()->pos(), row->mapToGlobal(QPoint(0, row->height() + 8)));
  MoveOntoTab(1);
  EXPECT_EQ(Text(), "beta.250.txt");
  // Five pixels right of the last tab at the same height: beside the tabs, though still an event
  // of the row.
  MoveTo(QPoint(row->tabRect(1).right() + 5, row->tabRect(1).center().y()));
  EXPECT_FALSE(Shown()) << "moving off the tabs closes the hint";
  MoveOntoTab(1);
  EXPECT_TRUE(Shown()) << "the same tab is hinted again once the mouse was off the tabs";
}

TEST_F(TabHintTest, TheTimerClosesTheHintAfterThreeSecondsOrOnceTheMouseHasLeft) {
  MoveOntoTab(0);
  // The handler is called directly, so nothing has to wait. The loop stops one tick short of
  // kTicksShown, and the call after it is the tick that closes the hint.
  for (int tick = 1; tick < TabNameHint::kTicksShown; ++tick) window->tHintTimerTimer();
  EXPECT_TRUE(Shown()) << "14 ticks are 2.8 seconds";
  window->tHintTimerTimer();
  EXPECT_FALSE(Shown());

  MoveOntoTab(1);
  ASSERT_TRUE(Shown());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row, &leave);
  // The leave event alone hides nothing; the very next tick does, well before the full count is
  // reached.
  EXPECT_TRUE(Shown()) << "the hint stays until the timer looks";
  window->tHintTimerTimer();
  EXPECT_FALSE(Shown());
  MoveOntoTab(1);
  EXPECT_TRUE(Shown()) << "leaving forgot the hinted tab";
  // And the real timer ends it too.
  QTRY_VERIFY_WITH_TIMEOUT(!Shown(), 10000);
}

TEST_F(TabHintTest, NoHintWithTheOptionOffOrWithoutAFile) {
  window->options().showScriptFileNames = false;
  MoveOntoTab(0);
  EXPECT_FALSE(Shown());
  window->options().showScriptFileNames = true;
  // The new tab gets index 2. The option is on again by now, so only the lack of a file can keep
  // the hint away.
  window->bAddClick();
  MoveOntoTab(2);
  EXPECT_FALSE(Shown()) << "a script without a file has no name to show";
}

// A capture (findcolor's rectangle) reaches the preview only while the preview is open; "F" opens
// and closes it.
TEST_F(WindowDetailsTest, TheCapturePreviewShowsCapturesWhileItIsOpen) {
  Open();
  CapturePreview& preview = window->capturePreview();
  auto* image = Find<QLabel>("imgCapturePreview");
  EXPECT_FALSE(preview.isVisible());
  // RunToEnd waits for the end of the script, so the empty image below is not just a capture still
  // on its way.
  RunToEnd(0, {"set #c findcolor (0 0 2 1 0 %a abs)", "end_script"});
  EXPECT_TRUE(image->pixmap().isNull()) << "a closed preview is not filled";

  Find<QToolButton>("SpeedButton3")->click();
  ASSERT_TRUE(preview.isVisible());
  window->editor().SetLines({"set #c findcolor (0 0 2 1 0 %a abs)", "end_script"});
  Start()->click();
  // Waits for the picture itself rather than for the script's end.
  ASSERT_TRUE(Eventually([&] { return !image->pixmap().isNull(); }));
  // Both corners belong to the rectangle: 0 to 2 is 3 pixels wide and 0 to 1 is 2 high.
  EXPECT_EQ(image->pixmap().size(), QSize(3, 2)) << "the rectangle that was captured";
  EXPECT_EQ(image->pixmap().toImage().pixel(0, 0), 0xFF000000u);

  Find<QToolButton>("SpeedButton3")->click();
  EXPECT_FALSE(preview.isVisible());
  EXPECT_FALSE(preview.Shown());
}

TEST_F(WindowDetailsTest, ThePreviewPlacementIgnoresAMalformedText) {
  Open();
  CapturePreview& preview = window->capturePreview();
  preview.SetPlacement("10,20,300,150");
  EXPECT_EQ(preview.Placement(), "10,20,300,150");
  // In turn: a field too few, a field that is no number, a zero third field, a field too many, and
  // no text. Each must leave the last valid placement in force, so it is set only once before the
  // loop.
  for (const char* bad : {"10,20,300", "a,20,300,150", "10,20,0,150", "10,20,300,150,1", ""}) {
    preview.SetPlacement(bad);
    EXPECT_EQ(preview.Placement(), "10,20,300,150") << bad;
  }
}

}  // namespace
}  // namespace kestrix::ui::testing
