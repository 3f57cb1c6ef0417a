// Starting, pausing, stepping and stopping scripts from the main window's controls, and
// the look of those controls in each state.
#include <QProgressBar>
#include <QTableWidget>
#include "base/cp1251.h"

#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

// Drives scripts through the window's Start and Pause buttons and hot-key methods, then compares
// the controls with a fixed look for each state and the script's variables with what its lines
// should have set. Scripts run beside the test, so nearly every check on their progress waits
// through Eventually or SitsIn, while the look of the buttons is mostly checked right after the
// click. Later tests save a picture of the running window and read the grid of variables.
struct Look {
  bool startPressed, pauseEnabled, pausePressed, editorEnabled, editorReadOnly;
};

class RunControlTest : public UiTest {
 protected:
  Look Seen() {
    return {Start()->isChecked(), Pause()->isEnabled(), Pause()->isChecked(), Editor()->isEnabled(),
            Editor()->isReadOnly()};
  }
  void ExpectLook(const Look& want, const char* state) {
    Look seen = Seen();
    EXPECT_EQ(seen.startPressed, want.startPressed) << state;
    EXPECT_EQ(seen.pauseEnabled, want.pauseEnabled) << state;
    EXPECT_EQ(seen.pausePressed, want.pausePressed) << state;
    EXPECT_EQ(seen.editorEnabled, want.editorEnabled) << state;
    EXPECT_EQ(seen.editorReadOnly, want.editorReadOnly) << state;
  }
  int64_t Var(int slot, const std::string& name) {
    TScanThread& r = Runner(slot);
    auto vars = r.Vars.Lock();
    for (const TvarN& v : vars->NumVars) {
      if (EqualsNoCase1251(v.name, name)) return v.value;
    }
    return -1;
  }
  static constexpr Look kStopped{false, false, false, true, false};
  static constexpr Look kRunning{true, true, false, false, true};
  static constexpr Look kPaused{true, true, true, true, false};
};

TEST_F(RunControlTest, StartPauseResumeStopFollowTheLookTable) {
  Open();
  window->editor().SetLines({"set #n #n + 1"});
  ExpectLook(kStopped, "before the start");
  Start()->click();
  ExpectLook(kRunning, "running");
  ASSERT_TRUE(Eventually([&] { return Var(0, "n") > 3; }));

  Pause()->click();
  ExpectLook(kPaused, "paused");
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  const int64_t atPause = Var(0, "n");
  QCoreApplication::processEvents();
  EXPECT_EQ(Var(0, "n"), atPause) << "a paused script runs no line";

  Pause()->click();
  ExpectLook(kRunning, "resumed");
  ASSERT_TRUE(Eventually([&] { return Var(0, "n") > atPause + 3; }));

  Start()->click();
  ExpectLook(kStopped, "stopped");
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
  EXPECT_FALSE(Runner(0).Running());
}

TEST_F(RunControlTest, AScriptEndingByItselfReleasesTheStartButton) {
  Open();
  window->editor().SetLines({"set #a 1", "end_script"});
  Start()->click();
  // No second click is made: the script's own end must release the button.
  ASSERT_TRUE(Eventually([&] { return !Start()->isChecked(); }));
  ExpectLook(kStopped, "ended");
}

TEST_F(RunControlTest, AnEmptyScriptDoesNotStart) {
  Open();
  Start()->click();
  ExpectLook(kStopped, "empty editor");
  EXPECT_FALSE(Runner(0).Running());
}

TEST_F(RunControlTest, StartingAPausedScriptBeginsAfresh) {
  Open();
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  // The old run gets past 50 so that a later value below 50 can only come from a run that began
  // with fresh variables. The value -1 is shut out below, as it would only show that #n is not set
  // yet.
  ASSERT_TRUE(Eventually([&] { return Var(0, "n") > 50; }));
  Pause()->click();
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  // The hot key flips the button and starts again: the old run is stopped first.
  Start()->setChecked(false);
  window->HotKeyStartScript();
  ExpectLook(kRunning, "restarted");
  ASSERT_TRUE(Eventually([&] {
    const int64_t n = Var(0, "n");
    return n >= 0 && n < 50;
  }));
  // The script would go on for ever, so the test stops it before it ends.
  Start()->click();
}

TEST_F(RunControlTest, ResumeGoesOnAtTheCaretLineWithTheEditsMadeWhilePaused) {
  Open();
  // An unknown command pauses the script (its box answered by the test).
  window->editor().SetLines(
      {"set #a 1", "no_such_command", "set #c 1", "set #e 1", "again_unknown"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return Pause()->isChecked(); }));
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  window->editor().SetCaret(0, 2);
  QTextCursor cursor = Editor()->textCursor();
  cursor.select(QTextCursor::LineUnderCursor);
  cursor.insertText("set #d 7");
  // Inserting the text left the caret behind it; this puts it back to the start of the same line.
  window->editor().SetCaret(0, 2);
  Pause()->click();
  // #e is set on the line after the edited one, so once it is 1 the edited line has been passed.
  // The last line is unknown too and pauses the script again, which keeps the variables still for
  // the checks.
  ASSERT_TRUE(Eventually([&] { return Var(0, "e") == 1; }));
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  EXPECT_EQ(Var(0, "d"), 7);
  EXPECT_EQ(Var(0, "c"), -1) << "the old line 2 is gone";
  Start()->click();
}

TEST_F(RunControlTest, StepModeRunsOneLinePerRelease) {
  Open();
  window->editor().SetLines({"set #a 1", "set #a 2", "set #a 3", "end_script"});
  Find<QCheckBox>("cbDebug")->setChecked(true);
  Start()->click();
  // Unlike an ordinary pause, the editor stays read-only here, so kPaused does not fit.
  ExpectLook({true, true, true, true, true}, "step mode starts paused and read-only");
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  // The pause comes before the first line, not after it.
  EXPECT_EQ(Var(0, "a"), -1);
  for (int64_t want = 1; want <= 2; ++want) {
    window->editor().SetCaret(0, static_cast<int>(want - 1));
    Pause()->click();
    EXPECT_TRUE(Pause()->isChecked()) << "pressed again for the next step";
    ASSERT_TRUE(Eventually([&] { return Var(0, "a") == want; }));
    ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  }
  Start()->click();
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
}

TEST_F(RunControlTest, StartAllStopAllAndPauseAllActOnEveryScript) {
  Open();
  window->AddTab(std::nullopt);  // tab 1, now shown
  window->editor().SetLines({"set #n #n + 1"});
  // Applies to tab 1, the one shown at this point: no delay between its lines.
  Find<QLineEdit>("edPause")->setText("0");
  window->AddTab(std::nullopt);  // tab 2: tab 1 keeps its text in its runner
  window->editor().SetLines({"set #m #m + 1"});
  window->HotKeyStartAllScript();
  EXPECT_TRUE(Start()->isChecked());
  // Each tab counts a variable of its own, which shows that both run and that each runs its own
  // text.
  ASSERT_TRUE(Eventually([&] { return Var(1, "n") > 2 && Var(2, "m") > 2; }));

  window->HotKeyPauseAllScript();
  ASSERT_TRUE(SitsIn(1, SuspendPoint::Paused));
  ASSERT_TRUE(SitsIn(2, SuspendPoint::Paused));
  EXPECT_TRUE(Pause()->isChecked());
  // The same command works both ways: with the scripts paused, it resumes them.
  window->HotKeyPauseAllScript();
  EXPECT_FALSE(Pause()->isChecked());
  const int64_t n = Var(1, "n");
  ASSERT_TRUE(Eventually([&] { return Var(1, "n") > n; }));

  window->HotKeyStopAllScript();
  // Tab 0 has an empty script and must be idle as well.
  for (int slot : {0, 1, 2}) ASSERT_TRUE(SitsIn(slot, SuspendPoint::Idle)) << slot;
  EXPECT_FALSE(Start()->isChecked());
}

TEST_F(RunControlTest, TabMarksFollowTheRunnersState) {
  Open();
  window->options().showRunningScripts = true;
  auto* tabs = Find<QTabBar>("tScript");
  const QColor plain = window->palette().color(QPalette::WindowText);
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  // Called directly so that the test need not wait for the timer; the tab colours are brought up
  // to date here.
  window->tTabRefreshTimer();
  EXPECT_EQ(tabs->tabTextColor(0), QColor(41, 214, 0));
  Pause()->click();
  window->tTabRefreshTimer();
  EXPECT_EQ(tabs->tabTextColor(0), QColor(255, 0, 0));
  Start()->click();
  // The colour follows the runner's state, so the runner must have stopped before the refresh.
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
  window->tTabRefreshTimer();
  EXPECT_EQ(tabs->tabTextColor(0), plain);
}

TEST_F(RunControlTest, TabStartAndStopBoxesRunAnotherTabWithoutSwitching) {
  Open();
  window->options().showTabButtons = true;
  window->editor().SetLines({"set #n #n + 1"});
  window->AddTab(std::nullopt);  // tab 1 shown, tab 0 keeps its script
  auto* tabs = Find<ScriptTabBar>("tScript");
  window->tTabRefreshTimer();
  const QRect first = tabs->tabRect(0);
  const QPoint startBox(first.left() + 5, first.bottom() - 2);
  const QPoint stopBox(first.right() - 5, first.bottom() - 2);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, startBox);
  EXPECT_EQ(tabs->currentIndex(), 1) << "a box click does not switch tabs";
  ASSERT_TRUE(Eventually([&] { return Var(0, "n") > 2; }));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, stopBox);
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
  EXPECT_FALSE(Runner(0).Running());
  EXPECT_EQ(tabs->currentIndex(), 1);
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

// A picture of the window with a script loaded and running, for anyone to look at.
TEST_F(UiTest, ScreenshotOfTheRunningWindow) {
  WriteBytes(Folder() + "Scripts/demo.txt",
             "set #count #count + 1\r\nset $text count is #count\r\nwait 1\r\n");
  // Loads the script by a start argument, with a name relative to the program's folder.
  Open({"/sScripts\\demo.txt"});
  window->resize(360, 420);
  window->options().showRunningScripts = true;
  window->AddTab(std::nullopt);
  window->ShowProcedureTab();
  // The two tabs added above only fill the tab row; the picture needs the demo script selected
  // again before it starts.
  Find<QTabBar>("tScript")->setCurrentIndex(0);
  Start()->click();
  // Waits until the bar has moved, so that the picture shows a script at work.
  ASSERT_TRUE(Eventually([&] { return Find<QProgressBar>("gScript")->value() > 0; }));
  window->tTabRefreshTimer();
  const QString file = QString(KESTRIX_UI_OUTPUT_DIR) + "/main-window.png";
  const QImage shot = window->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(file));
  EXPECT_TRUE(QFile::exists(file));
  Start()->click();
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

class VariablesGridTest : public UiTest {
 protected:
  std::vector<std::pair<std::string, std::string>> Rows() {
    auto* grid = Find<QTableWidget>("sgVar");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
      // A table cell that was never filled has no item, and is read as an empty text.
      auto text = [&](int c) {
        return grid->item(r, c) ? grid->item(r, c)->text().toStdString() : std::string();
      };
      rows.emplace_back(text(0), text(1));
    }
    return rows;
  }
};

TEST_F(VariablesGridTest, TheGridShowsTheScriptsVariablesAndKeepsThemAcrossATabSwitch) {
  Open();
  auto* grid = Find<QTableWidget>("sgVar");
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Имя");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Значение");
  // #a is set twice but must give one row, in its first place and with its last value, 6. The
  // unknown command then pauses the script, so the grid holds still while it is read.
  window->editor().SetLines({"set #a 5", "set $s hello", "set #a 6", "no_such_command"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return Pause()->isChecked(); }));
  using Rows_ = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Rows(), (Rows_{{"#a", "6"}, {"$s", "hello"}}));
  window->AddTab(std::nullopt);
  // The new tab's runner has no variables, so none of tab 0's rows may stay behind.
  EXPECT_TRUE(Rows().empty());
  Find<QTabBar>("tScript")->setCurrentIndex(0);
  EXPECT_EQ(Rows(), (Rows_{{"#a", "6"}, {"$s", "hello"}}));
  Start()->click();
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

// The timer row counts from the script's start: nothing before a first run, at most the
// time since its start afterwards.
TEST_F(VariablesGridTest, TheTimerRowIsZeroBeforeAFirstRunAndCountsFromTheStart) {
  Open();
  window->runnerOptions().showTimerVar = true;
  window->AddTab(std::nullopt);
  using Rows_ = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Rows(), (Rows_{{"timer", "0"}}));
  const uint32_t before = desktop.clock().TickCount();
  window->editor().SetLines({"no_such_command"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return Pause()->isChecked(); }));
  window->SelectTabAt(0);
  window->SelectTabAt(1);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].first, "timer");
  EXPECT_LE(std::stoul(Rows()[0].second), desktop.clock().TickCount() - before);
  Start()->click();
}

}  // namespace
}  // namespace kestrix::ui::testing
