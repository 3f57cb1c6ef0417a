// The log window of the main window: opened by a script's line, its pages per script tab,
// its placement and its close button, and the log file in the program's folder.
#include <QTabBar>

#include "app/ui/settings_hooks.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class LogWindowTest : public UiTest {
 protected:
  LogWindow* Log() { return window->log().window(); }
  QString PageText(const std::string& owner) {
    QPlainTextEdit* page = Log() ? Log()->page(owner) : nullptr;
    return page ? page->toPlainText() : QString("(no page)");
  }
  QStringList TabCaptions() {
    QStringList captions;
    for (int i = 0; Log() && i < Log()->tabs()->count(); ++i) {
      captions << Log()->tabs()->tabText(i);
    }
    return captions;
  }
  void RunAndWait(int slot, const std::vector<std::string>& lines) {
    window->SelectTabAt(static_cast<int>(window->TabNumbers().size()) - 1);
    window->editor().SetLines(lines);
    Start()->click();
    // Ended, and the window has shown it: the next click starts again.
    ASSERT_TRUE(Eventually([&] { return !Runner(slot).Running() && !Start()->isChecked(); }));
  }
};

TEST_F(LogWindowTest, AScriptsLinesOpenTheLogOnTheirPagesAndAProcedureWritesToItsCaller) {
  Open();
  ASSERT_TRUE(window->AddTab(1));
  ASSERT_EQ(Log(), nullptr) << "no window before the first line";
  RunAndWait(1, {"log hello", "call greet", "end_script", "proc greet", "log inside", "end_proc"});
  ASSERT_NE(Log(), nullptr);
  EXPECT_TRUE(Log()->isVisible());
  EXPECT_EQ(Log()->windowTitle(), "Log Window");
  EXPECT_EQ(TabCaptions(), (QStringList{"M", "0", "1"}));
  const QStringList common = PageText("").split('\n');
  ASSERT_EQ(common.size(), 2) << PageText("").toStdString();
  EXPECT_TRUE(common[0].endsWith(" 1 (, 0): hello")) << common[0].toStdString();
  EXPECT_TRUE(common[1].contains(" ^1 (")) << common[1].toStdString();
  EXPECT_TRUE(common[1].endsWith("): inside"));
  EXPECT_EQ(PageText("1"), "1\n" + PageText(""));
  EXPECT_EQ(PageText("0"), "0");
}

// The first open by the log button is 475 x 332 beside the main window; the close button
// hides the window, and the button shows it again where it was.
TEST_F(LogWindowTest, TheButtonTogglesTheWindowAndTheCloseButtonOnlyHidesIt) {
  Open();
  window->move(10, 20);
  Find<QToolButton>("miLogWindow")->click();
  ASSERT_NE(Log(), nullptr);
  EXPECT_TRUE(Log()->isVisible());
  EXPECT_EQ(Log()->size(), QSize(475, 332));
  const QRect main = window->frameGeometry();
  if (main.x() + main.width() + 475 <= Log()->screen()->geometry().width()) {
    EXPECT_EQ(Log()->pos(), QPoint(main.x() + main.width(), main.y()));
  }
  Log()->move(30, 40);
  const QPoint placed = Log()->pos();
  EXPECT_FALSE(Log()->close());
  EXPECT_FALSE(Log()->isVisible());
  LogWindow* first = Log();
  Find<QToolButton>("miLogWindow")->click();
  EXPECT_EQ(Log(), first);
  EXPECT_TRUE(Log()->isVisible());
  EXPECT_EQ(Log()->pos(), placed);
  Find<QToolButton>("miLogWindow")->click();
  EXPECT_FALSE(Log()->isVisible());
}

TEST_F(LogWindowTest, AScriptOpensItAtItsOwnSizeOrTheBounds) {
  Open();
  RunAndWait(0, {"set logging open", "end_script"});
  ASSERT_NE(Log(), nullptr);
  EXPECT_EQ(Log()->size(), QSize(279, 332));
  RunAndWait(0, {"set logging close", "end_script"});
  EXPECT_FALSE(Log()->isVisible()) << PageText("").toStdString();
  RunAndWait(0, {"set logging open 15 25 300 200", "end_script"});
  EXPECT_TRUE(Log()->isVisible());
  EXPECT_EQ(Log()->geometry().size(), QSize(300, 200));
}

// A shown script page follows the selected script tab; "M" stays.
TEST_F(LogWindowTest, AShownScriptPageFollowsTheSelectedTab) {
  Open();
  ASSERT_TRUE(window->AddTab(4));
  window->SelectTabAt(0);
  Find<QToolButton>("miLogWindow")->click();
  Log()->ShowPage("0");
  window->SelectTabAt(1);
  EXPECT_EQ(Log()->ShownPage(), "4");
  Log()->ShowPage("");
  window->SelectTabAt(0);
  EXPECT_EQ(Log()->ShownPage(), "");
  window->RemoveTab(1);
  EXPECT_EQ(TabCaptions(), (QStringList{"M", "0"}));
}

// With AutoOpenLog off a line opens nothing; with Logging on it reaches kestrix.log.
TEST_F(LogWindowTest, TheOptionsKeepTheWindowClosedAndWriteTheFile) {
  WriteBytes(Folder() + "kestrix.ini", "[Kestrix]\r\nAutoOpenLog=0\r\nLogging=1\r\n");
  IniSettingsHooks hooks([](const std::string&) {});
  Open({}, &hooks);
  RunAndWait(0, {"log into the file", "end_script"});
  EXPECT_EQ(Log(), nullptr);
  window->log().CloseFile();
  const std::string file = ReadBytes(Folder() + "kestrix.log");
  // Running saved the unnamed script as its autosaved file, which the line names.
  EXPECT_TRUE(file.ends_with(" 0 (autosaved_0.txt, 0): into the file\r\n")) << file;
}

}  // namespace
}  // namespace kestrix::ui::testing
