// The General and Other pages of the main window: their panels shown whole at the pages'
// compact size, and the hot keys and Ctrl+A that reach them.
#include <QPushButton>
#include <QTabWidget>

#include "app/hotkeys/hot_key_table.h"
#include "app/settings_ini.h"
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

TEST_F(AssistPagesTest, ControlPanelsOpenBesideTheWindowRememberTheirPlacesAndStayOnTop) {
  // Only the ship's place is remembered (8) and only the ship stays on top (16).
  WriteBytes(Folder() + "kestrix.ini",
             "[Kestrix]\r\nSaveWinPosition=8\r\nSOT=16\r\nShipControlTop=40\r\n"
             "ShipControlLeft=30\r\nHouseControlTop=50\r\nHouseControlLeft=60\r\n");
  Open({}, &settings);
  ShowPage(window->assist().generalPage());
  window->move(0, 0);
  AssistPages& assist = window->assist();
  QPushButton* houseButton = assist.toggleButton("sbHouseControl");
  houseButton->click();
  const QRect main = window->frameGeometry();
  HouseWindow* house = assist.houseWindow();
  ASSERT_TRUE(house->isVisible());
  EXPECT_EQ(house->pos(), QPoint(main.right() + 1, main.top()));  // not remembered
  assist.toggleButton("sbAnimalControl")->click();
  EXPECT_EQ(assist.animalWindow()->pos(),
            QPoint(main.right() + 1, house->frameGeometry().bottom() + 1));
  assist.toggleButton("sbSControl")->click();
  EXPECT_EQ(assist.shipWindow()->pos(), QPoint(30, 40));
  // Closed by its own close button, its page button pops up.
  house->close();
  EXPECT_FALSE(houseButton->isChecked());

  // Shown once, they are in the stay-on-top care, each by its own box.
  EXPECT_TRUE(window->shell().CareInstalled());
  auto onTop = [&] {
    return std::vector<bool>{assist.PanelStaysOnTop(assist.shipWindow()),
                             assist.PanelStaysOnTop(assist.houseWindow()),
                             assist.PanelStaysOnTop(assist.animalWindow())};
  };
  EXPECT_EQ(onTop(), (std::vector<bool>{true, false, false}));
  window->shell().options().kestrix.sot = 1 | 8;
  EXPECT_EQ(onTop(), (std::vector<bool>{false, true, true}));

  // The places go to the file with the settings.
  assist.shipWindow()->move(200, 210);
  settings.SaveSettings(*window);
  TMyMemIniFile ini(std::filesystem::path(Folder()) / "kestrix.ini");
  EXPECT_EQ(ini.Value("Kestrix", "ShipControlTop"), "210");
  EXPECT_EQ(ini.Value("Kestrix", "ShipControlLeft"), "200");
  EXPECT_EQ(ini.Value("Kestrix", "HouseControlLeft"), std::to_string(main.right() + 1));
}

TEST_F(AssistPagesTest, ChoosingTheWatchedClientRereadsTheClientOptionBoxes) {
  Open({}, &settings);
  CharPanelWindow* panel = nullptr;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<CharPanelWindow*>(child)) panel = found;
  }
  ASSERT_NE(panel, nullptr);
  panel->clientOption(2)->setChecked(true);
  window->assist().pageWatch().chooseButton()->setChecked(true);
  // No client under the cursor on the empty desktop: nothing to read, so the box goes off.
  EXPECT_TRUE(window->assist().PickForWaitingPanels());
  EXPECT_FALSE(panel->clientOption(2)->isChecked());
  EXPECT_FALSE(window->assist().pageWatch().chooseButton()->isChecked());
}

TEST_F(AssistPagesTest, TheShipAndHouseWindowsHideAndShowTheMainWindow) {
  Open({}, &settings);
  AssistPages& assist = window->assist();
  assist.toggleButton("sbSControl")->click();
  QPushButton* hide = assist.shipWindow()->mainWindowButton();
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->text(), "Hide");
  EXPECT_TRUE(
      assist.shipWindow()->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/shipControl.png"));
  hide->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(assist.shipWindow()->isVisible());  // the way back stays
  EXPECT_EQ(hide->text(), "Show");
  hide->click();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(hide->text(), "Hide");
  EXPECT_NE(assist.houseWindow()->mainWindowButton(), nullptr);
  EXPECT_EQ(assist.animalWindow()->mainWindowButton(), nullptr);
}

}  // namespace
}  // namespace kestrix::ui::testing
