// The script tabs: numbers, adding, removing, renumbering, and the text that moves
// between the editor and the runners as tabs change.
#include <QTabBar>

#include "app/ui/script_files.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class ScriptTabsTest : public UiTest {
 protected:
  QTabBar* Tabs() { return Find<QTabBar>("tScript"); }
  std::vector<std::string> Captions() { return window->StepTabCaptions(); }
  // Types at the end of the text with real key strokes, as a user would, and presses Return
  // between the pieces. A text that starts with a line break therefore first opens a new line
  // below the existing ones.
  void Type(const QString& text) {
    QTextCursor cursor = Editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    Editor()->setTextCursor(cursor);
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(Editor(), Qt::Key_Return);
      QTest::keyClicks(Editor(), lines[i]);
    }
  }
};

TEST_F(ScriptTabsTest, PlusAddsTheNextNumberAndSelectsIt) {
  Open();
  Find<QPushButton>("bAdd")->click();
  Find<QPushButton>("bAdd")->click();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(window->SelectedNumber(), 2);
  ASSERT_NE(window->runners().At(2), nullptr);
  // Only the selected tab's runner is marked as shown; selecting another tab must clear the mark
  // on the old one.
  EXPECT_TRUE(window->runners().At(2)->ShownInEditor);
  EXPECT_FALSE(window->runners().At(0)->ShownInEditor);
  EXPECT_FALSE(window->AddTab(1)) << "a number in use";
}

TEST_F(ScriptTabsTest, EachTabKeepsItsOwnTextAndUnsavedState) {
  Open();
  Type("set #a 1");
  window->AddTab(std::nullopt);
  EXPECT_TRUE(window->editor().Lines().empty());
  Type("set #b 2");
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"set #a 1"});
  // The unsaved state has to come back together with the text, although the editor held another
  // tab's text in between.
  EXPECT_TRUE(window->editor().Modified());
  Tabs()->setCurrentIndex(1);
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"set #b 2"});
}

TEST_F(ScriptTabsTest, EditsToAPausedScriptSurviveATabSwitch) {
  Open();
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  Pause()->click();
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Paused));
  Type("\nset #m 5");
  window->AddTab(std::nullopt);
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(window->editor().Lines(), (std::vector<std::string>{"set #n #n + 1", "set #m 5"}));
  // The runner must hold the edited lines too, since it is the runner's copy that a resumed script
  // goes on with.
  EXPECT_EQ(*Runner(0).LinesSnapshot(), window->editor().Lines());
  Start()->click();
}

TEST_F(ScriptTabsTest, RemovingAnotherTabKeepsTheEditorsUnsavedText) {
  Open();
  window->AddTab(std::nullopt);
  window->AddTab(std::nullopt);  // 0, 1, 2 with 2 shown
  Type("unsaved");
  // Takes the position in the row, not the number; here both are 0. The selected tab moves from
  // position 2 to 1 but has to keep its number and text.
  window->RemoveTab(0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(window->SelectedNumber(), 2);
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"unsaved"});
  EXPECT_EQ(window->runners().At(0), nullptr);
}

TEST_F(ScriptTabsTest, RemovingTheSelectedFirstTabSelectsTheSecondAndTheLastTabStays) {
  Open();
  window->AddTab(std::nullopt);
  Type("one");
  Tabs()->setCurrentIndex(0);
  Find<QPushButton>("bRemove")->click();
  EXPECT_EQ(Captions(), std::vector<std::string>{"1"});
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"one"});
  Find<QPushButton>("bRemove")->click();
  EXPECT_EQ(Captions(), std::vector<std::string>{"1"}) << "the last tab cannot be removed";
}

TEST_F(ScriptTabsTest, RemovingARunningTabEndsItsRunner) {
  Open();
  window->AddTab(std::nullopt);
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  // The script is still running: removing its tab has to end it without a stop beforehand.
  window->RemoveTab(1);
  EXPECT_EQ(window->runners().At(1), nullptr);
  EXPECT_EQ(window->SelectedNumber(), 0);
  EXPECT_FALSE(Start()->isChecked());
}

TEST_F(ScriptTabsTest, RenumberingMovesTheRunnerAndRefusesANumberInUse) {
  Open();
  window->AddTab(std::nullopt);
  Type("moved");
  EXPECT_FALSE(window->RenumberTab(1, 0));
  // Its own present number counts as in use as well.
  EXPECT_FALSE(window->RenumberTab(1, 1));
  ASSERT_TRUE(window->RenumberTab(1, 7));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "7"}));
  ASSERT_NE(window->runners().At(7), nullptr);
  EXPECT_EQ(window->runners().At(1), nullptr);
  // The runner is named after its number, so the name must change with it.
  EXPECT_EQ(window->runners().At(7)->ScriptName, "7");
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"moved"});
  window->AddTab(std::nullopt);
  // The next number follows the last tab's new number, 7, and does not fill the gap at 1.
  EXPECT_EQ(Captions().back(), "8");
}

TEST_F(ScriptTabsTest, ClearingARunningScriptStopsItFirstAndAsksBeforehand) {
  Open();
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  answers.push_back(QMessageBox::No);
  window->miNewClick();
  EXPECT_TRUE(Runner(0).Running()) << "No keeps the script";
  answers.push_back(QMessageBox::Yes);
  window->miNewClick();
  ASSERT_FALSE(boxes.empty());
  EXPECT_TRUE(boxes.back().question);
  EXPECT_FALSE(Start()->isChecked());
  EXPECT_TRUE(window->editor().Lines().empty());
  EXPECT_TRUE(Runner(0).LinesSnapshot()->empty());
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
}

TEST_F(ScriptTabsTest, TheUnsavedMarkIsDrawnAfterAnEditAndGoneAfterSave) {
  Open();
  window->options().showUnsavedScripts = true;
  auto* tabs = Find<ScriptTabBar>("tScript");
  auto markShown = [&] {
    window->tTabRefreshTimer();
    const QRect r = tabs->tabRect(0);
    const QImage image = tabs->grab().toImage();
    const QPoint corner(r.right() - 4, r.top() + 4);
    // The picture is measured in device pixels and the tab's rectangle in logical ones, so the
    // point is scaled: at a ratio of 2, (10, 4) becomes (20, 8).
    return image.pixelColor(corner * tabs->devicePixelRatioF()) == QColor(Qt::red);
  };
  EXPECT_FALSE(markShown());
  Type("x");
  EXPECT_TRUE(markShown());
  files.push_back("Scripts\\mark.txt");
  window->miSaveClick();
  EXPECT_FALSE(markShown());
}

TEST_F(ScriptTabsTest, TheProcedureFileIsTab99AndPlusSkipsIt) {
  Open();
  window->ShowProcedureTab();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "99"}));
  EXPECT_EQ(window->SelectedNumber(), 99);
  window->AddTab(std::nullopt);
  // The new tab is placed after 99, but its number goes on from 0.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "99", "1"}));
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

// The hot-key list and the log's tab row learn of every tab change through the hooks.
class TabEvents : public FeatureHooks {
 public:
  void ScriptTabAdded(TfmMain&, int n) override { events.push_back("add " + std::to_string(n)); }
  void ScriptTabRemoved(TfmMain&, int n) override {
    events.push_back("remove " + std::to_string(n));
  }
  void ScriptTabRenumbered(TfmMain&, int a, int b) override {
    events.push_back("renumber " + std::to_string(a) + " " + std::to_string(b));
  }
  void ScriptFileNamed(TfmMain&, int n, const std::string& name) override {
    events.push_back("file " + std::to_string(n) + " " + name);
  }
  // Keeps only the latest text, so each refresh replaces what the one before it reported.
  void RunningScriptsTip(TfmMain&, const std::string& text) override { tip = text; }
  std::vector<std::string> events;
  std::string tip;
};

class TabHooksTest : public UiTest {
 protected:
  TabEvents hooks;
};

TEST_F(TabHooksTest, TabChangesAndTheRunningTipReachTheHooks) {
  WriteBytes(Folder() + "Scripts/fish.txt", "set #n #n + 1\r\n");
  Open({}, nullptr, &hooks);
  window->AddTab(std::nullopt);
  ASSERT_TRUE(window->LoadScriptFile("Scripts\\fish.txt"));
  window->RenumberTab(1, 4);
  Start()->click();
  window->tTabRefreshTimer();
  EXPECT_EQ(hooks.tip, "4 fish");
  Pause()->click();
  window->tTabRefreshTimer();
  EXPECT_EQ(hooks.tip, "(4) fish");
  Start()->click();
  window->RemoveTab(1);
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"add 1", "file 1 " + Native("Scripts/fish.txt"),
                                                    "renumber 1 4", "remove 4"}));
}

}  // namespace
}  // namespace kestrix::ui::testing
