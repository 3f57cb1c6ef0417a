// The main window as a new user first sees it: readable tabs with boxes that can be hit,
// a first size with room for a script and its variables, on the screen; the caret-line
// panel and the capture preview.
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

#include "app/ui/capture_preview.h"
#include "app/ui/first_placement.h"
#include "app/ui/script_tab_bar.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

TEST(FirstGeometryTest, TheWantedSizeWithinTheScreenAndTheMinimumCentred) {
  const QMargins frame(4, 30, 4, 4);
  struct Case {
    QSize wanted;
    QRect screen;
    QRect placed;
  } cases[] = {
      {{600, 700}, {0, 0, 1366, 768}, {383, 47, 600, 700}},
      {{600, 900}, {0, 0, 1366, 768}, {383, 30, 600, 734}},        // cut to the screen's height
      {{100, 100}, {0, 0, 1366, 768}, {562, 225, 241, 343}},       // never below the minimum
      {{600, 700}, {1366, 0, 1920, 1080}, {2026, 203, 600, 700}},  // a second screen
      {{600, 700}, {0, 0, 200, 300}, {4, 30, 241, 343}},           // a screen under the minimum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstGeometry(c.wanted, c.screen, frame), c.placed)
        << c.wanted.width() << "x" << c.wanted.height();
  }
}

class FirstLookTest : public UiTest {
 protected:
  // The columns of a tab's drawn rectangle that hold a pixel of the caption's ink.
  static int InkColumns(const QImage& image, const QRect& tab) {
    int columns = 0;
    for (int x = tab.left(); x <= tab.right(); ++x) {
      for (int y = tab.top(); y <= tab.bottom(); ++y) {
        if (qGray(image.pixel(x, y)) < 90) {
          ++columns;
          break;
        }
      }
    }
    return columns;
  }
};

// Numbers of one and two digits and a description with a file name, plain and with
// every mark: each caption has its whole text's room in its tab and is drawn there, and
// the boxes are of a size a mouse can hit, clear of the caption.
TEST_F(FirstLookTest, TabCaptionsFitTheirTabsAndTheBoxesCanBeHit) {
  WriteBytes(Folder() + "Scripts/long_fishing_route.txt", "wait 1\r\n");
  Open();
  for (int number : {7, 2, 10, 98}) ASSERT_TRUE(window->AddTab(number));
  ASSERT_TRUE(window->LoadScriptFile("Scripts/long_fishing_route.txt"));
  window->options().showScriptNamesOnTabs = true;
  auto* numbers = Find<ScriptTabBar>("tScript");
  auto* descriptions = Find<ScriptTabBar>("tScriptDesc");
  descriptions->show();
  ASSERT_EQ(descriptions->tabText(4), "98: long_fishing_route");
  struct Look {
    bool unsaved, buttons;
  } looks[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Look& look : looks) {
    QApplication::processEvents();
    window->options().showUnsavedScripts = look.unsaved;
    window->options().showTabButtons = look.buttons;
    window->SelectTabAt(look.buttons ? 1 : 2);  // showing a tab applies the options
    QApplication::processEvents();
    for (ScriptTabBar* bar : {numbers, descriptions}) {
      const QImage image = bar->grab().toImage();
      for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->objectName().toStdString() + " tab " + bar->tabText(i).toStdString() +
                     (look.unsaved ? " unsaved" : "") + (look.buttons ? " buttons" : ""));
        const QFontMetrics metrics(bar->TabFont(i));
        const QRect caption = bar->CaptionRect(i);
        const int textWidth = metrics.horizontalAdvance(bar->tabText(i));
        EXPECT_LE(textWidth, caption.width());
        EXPECT_LE(metrics.height(), caption.height());
        EXPECT_TRUE(bar->DrawnRect(i).contains(caption));
        EXPECT_GE(InkColumns(image, caption), textWidth * 6 / 10) << "the caption is drawn whole";
        int index = -1;
        EXPECT_EQ(bar->BoxAt(caption.center(), &index), ScriptTabBar::Box::None);
        EXPECT_EQ(index, i);
        for (ScriptTabBar::Box box : {ScriptTabBar::Box::Start, ScriptTabBar::Box::Stop}) {
          const QRect r = bar->BoxRect(i, box);
          if (!look.buttons) {
            EXPECT_EQ(bar->BoxAt(r.center(), nullptr), ScriptTabBar::Box::None);
            continue;
          }
          EXPECT_GE(r.width(), 12);
          EXPECT_GE(r.height(), 8);
          EXPECT_FALSE(r.intersects(caption));
          EXPECT_TRUE(bar->DrawnRect(i).contains(r));
          EXPECT_EQ(bar->BoxAt(r.center(), &index), box);
          EXPECT_EQ(index, i);
        }
      }
    }
  }
}

// A picture of four tabs with numbers of one and two digits, with every mark: tab 7
// running (green), tab 2 paused (red), tab 10 unsaved, tab 98 shown with its file.
TEST_F(FirstLookTest, PictureOfFourTabsWithTheirMarks) {
  WriteBytes(Folder() + "Scripts/fishing.txt", "set #n #n + 1\r\n");
  Open();
  window->options().showRunningScripts = true;
  window->options().showUnsavedScripts = true;
  window->options().showTabButtons = true;
  window->options().showScriptNamesOnTabs = true;
  Find<ScriptTabBar>("tScriptDesc")->show();
  ASSERT_TRUE(window->RenumberTab(0, 7));
  for (int number : {2, 10, 98}) ASSERT_TRUE(window->AddTab(number));
  for (int index : {0, 1}) {
    window->SelectTabAt(index);
    ASSERT_TRUE(window->LoadScriptFile("Scripts/fishing.txt"));
    Start()->click();
  }
  Pause()->click();
  window->SelectTabAt(2);
  window->editor().SetLines({"wait 1"});
  window->editor().SetModified(true);
  window->SelectTabAt(3);
  ASSERT_TRUE(window->LoadScriptFile("Scripts/fishing.txt"));
  window->tTabRefreshTimer();
  auto* numbers = Find<ScriptTabBar>("tScript");
  EXPECT_EQ(numbers->tabTextColor(0), QColor(41, 214, 0));
  EXPECT_EQ(numbers->tabTextColor(1), QColor(255, 0, 0));
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/four-tabs.png"));
  window->HotKeyStopAllScript();
  for (int slot : {7, 2}) ASSERT_TRUE(SitsIn(slot, SuspendPoint::Idle)) << slot;
}

TEST_F(FirstLookTest, TheFirstWindowShowsAScreenfulOfScriptAndVariablesOnTheScreen) {
  Open();
  QApplication::processEvents();
  auto* edit = Editor();
  EXPECT_GE(edit->viewport()->height() / edit->fontMetrics().lineSpacing(), kFirstEditorLines);
  auto* grid = Find<QTableWidget>("sgVar");
  EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(),
            kFirstGridRows);
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry()));
  EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 2);
  EXPECT_EQ(window->minimumSize(), kMainWindowMinimum);
  EXPECT_TRUE(window->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/first-start.png"));
  window->resize(kMainWindowMinimum);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), kMainWindowMinimum) << "the window still shrinks to its minimum";
}

// The caret-line panel keeps its width whatever number it shows, so the buttons beside
// it stay where they are.
TEST_F(FirstLookTest, TheCaretLinePanelHasAFixedWidthAndItsFirstText) {
  Open();
  auto* panel = Find<QLabel>("pPos");
  EXPECT_EQ(panel->text(), "000000");
  const int width = panel->width();
  EXPECT_GE(width, panel->fontMetrics().horizontalAdvance("000000"));
  for (const char* line : {"0", "12345", "7"}) {
    panel->setText(line);
    QApplication::processEvents();
    EXPECT_EQ(panel->width(), width) << line;
  }
}

TEST_F(FirstLookTest, TheCapturePreviewSaysWhatItShows) {
  Open();
  CapturePreview& preview = window->capturePreview();
  EXPECT_FALSE(preview.windowTitle().isEmpty());
  auto* note = preview.findChild<QLabel*>("lCapturePreviewNote");
  ASSERT_NE(note, nullptr);
  for (const char* word : {"findcolor", "findimage"}) EXPECT_TRUE(note->text().contains(word));
}

}  // namespace
}  // namespace kestrix::ui::testing
