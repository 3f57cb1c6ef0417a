// The General and Other pages of the main window: their panels shown whole at the pages'
// compact size, and the hot keys and Ctrl+A that reach them.
#include <QPushButton>
#include <QTabWidget>

#include "app/hotkeys/hot_key_table.h"
#include "app/ui/settings_hooks.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class AssistPagesTest : public UiTest {
 protected:
  QTabWidget& Pages() { return window->pages(); }
  // Shows the page and lets the window take the page's size.
  void ShowPage(QWidget* page) {
    Pages().setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  // The visible widgets of the page that are cut off by the window's edges or squeezed
  // below the size they need.
  QStringList CutOff(QWidget* page) {
    QStringList cut;
    const QRect inside = window->rect();
    for (QWidget* widget : page->findChildren<QWidget*>()) {
      // Qt's own parts of a control (a spin box's field) are the control's business.
      if (!widget->isVisibleTo(window.get()) || widget->isWindow() ||
          widget->objectName().startsWith("qt_")) {
        continue;
      }
      const QRect where(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
      const QSize needed = widget->minimumSizeHint();
      const bool squeezed = widget->width() < needed.width() || widget->height() < needed.height();
      if (!inside.contains(where) || squeezed) {
        cut << widget->objectName() + "/" + widget->metaObject()->className();
      }
    }
    return cut;
  }
  IniSettingsHooks settings{[](const std::string&) {}};
};

TEST_F(AssistPagesTest, ThePagesShowTheirPanelsWholeAndTheScriptPageKeepsItsSize) {
  Open({}, &settings);
  const QSize scriptSize = window->size();
  for (QWidget* page : {window->assist().generalPage(), window->assist().otherPage()}) {
    ShowPage(page);
    EXPECT_TRUE(CutOff(page).isEmpty())
        << page->objectName().toStdString() << ": " << CutOff(page).join(", ").toStdString();
    EXPECT_TRUE(
        window->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/" + page->objectName() + ".png"));
  }
  ShowPage(Pages().widget(0));
  EXPECT_EQ(window->size(), scriptSize);
  EXPECT_EQ(window->ScriptPageSize(), scriptSize);
}

TEST_F(AssistPagesTest, AClickerHotKeyPressesItsRowAndSaysWhenThereIsNoWindow) {
  Open({}, &settings);
  Find<QCheckBox>("cbhk1")->click();  // Ctrl+1 for the first key row
  ASSERT_TRUE(desktop.PressHotKey(platform::mod::kControl, '1'));
  ASSERT_TRUE(Eventually([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes.back().caption, TfmMain::kErrorCaption);
  EXPECT_NE(boxes.back().text.find("\"Ctrl+A\""), std::string::npos) << boxes.back().text;
  EXPECT_FALSE(window->assist().clickers().startButton(1)->isChecked());
}

}  // namespace
}  // namespace kestrix::ui::testing
