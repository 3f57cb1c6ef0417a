// The main window on the desktop: the options window and its settings, renaming, hiding
// the game-related controls, the read-failure options, the tray and its fallback, stay
// on top.
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

#include "app/options_table.h"
#include "app/ui/settings_hooks.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class ShellTest : public UiTest {
 protected:
  TfmMain& OpenWithSettings(const std::string& ini = "") {
    WriteBytes(Folder() + "kestrix.ini", ini);
    return Open({}, &hooks);
  }
  OptionsWindow* Options() {
    if (!window->shell().optionsWindow()) window->findChild<QAction*>("miOptions")->trigger();
    return window->shell().optionsWindow();
  }
  template <typename T>
  T* Control(const char* name) {
    T* found = qobject_cast<T*>(Options()->control(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  IniSettingsHooks hooks{[](const std::string&) {}};
};

TEST_F(ShellTest, TheMenuTogglesTheOptionsWindowAndEscapeAndCloseHideIt) {
  OpenWithSettings();
  QAction* menu = window->findChild<QAction*>("miOptions");
  menu->trigger();
  OptionsWindow* options = window->shell().optionsWindow();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(options->windowTitle(), "Options");
  EXPECT_TRUE(options->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  menu->trigger();
  EXPECT_FALSE(options->isVisible());
  menu->trigger();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(options, &escape);
  EXPECT_FALSE(options->isVisible());
  menu->trigger();
  options->findChild<QPushButton*>("bOptionsClose")->click();
  EXPECT_FALSE(options->isVisible());
  menu->trigger();
  EXPECT_EQ(window->shell().optionsWindow(), options) << "made once, then only hidden";
}

// Every control of the table, set away from what the file gave, is saved by "Save" and
// read back from the file.
TEST_F(ShellTest, EveryOptionIsSavedAndReadBack) {
  OpenWithSettings();
  Options()->show();
  for (const OptionEntry& entry : OptionEntries()) {
    QWidget* control = Options()->control(entry.name);
    ASSERT_NE(control, nullptr) << entry.name;
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->click();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) spin->setValue(spin->value() + 1);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText("x1");
  }
  // One radio button of each group: the last of its group wins.
  for (const char* name : {"miSaveScrWorkWindow", "miSCPkestrix", "miSKAbs", "miToHint"}) {
    Control<QRadioButton>(name)->click();
  }
  const Settings chosen = window->shell().options();
  Options()->findChild<QPushButton*>("bSaveOptions")->click();
  EXPECT_FALSE(Options()->isVisible()) << "saving hides the window";
  const SettingsFile file = LoadSettingsFile(Folder() + "kestrix.ini");
  ASSERT_TRUE(file.problems.empty());
  for (const OptionEntry& entry : OptionEntries()) {
    if (entry.kind == OptionKind::Text) {
      EXPECT_EQ(entry.getText(file.settings), "x1") << entry.name;
    } else {
      EXPECT_EQ(entry.get(file.settings), entry.get(chosen)) << entry.name;
    }
  }
  EXPECT_EQ(file.settings.screenSaver.screenType, 2);
  EXPECT_EQ(file.settings.kestrix.outputMessagesTo, 1);
  // The options that runners read are in force at once.
  EXPECT_EQ(window->runnerOptions().showAllWindows, !KestrixSettings().showAllWindows);

  window.reset();
  IniSettingsHooks again([](const std::string&) {});
  Open({}, &again);
  Options();
  for (const char* name : {"miLogging", "miShowAllWindows", "miMinToTray", "cbSOT"}) {
    const OptionEntry* entry = FindOption(name);
    EXPECT_EQ(Control<QCheckBox>(name)->isChecked(), entry->get(file.settings) != 0) << name;
  }
  EXPECT_TRUE(Control<QRadioButton>("miSaveScrWorkWindow")->isChecked());
}

TEST_F(ShellTest, RenamingSetsTheCaptionAndAnEmptyNameGivesAnEmptyOne) {
  OpenWithSettings();
  EXPECT_EQ(window->windowTitle(), TfmMain::kWindowHint);
  Control<QCheckBox>("miRenameSelf")->click();
  EXPECT_EQ(window->windowTitle(), "Program Manager");
  QLineEdit* name = Control<QLineEdit>("eRenameSelf");
  name->setText("Блокнот");
  EXPECT_EQ(window->windowTitle(), "Блокнот");
  name->clear();
  EXPECT_EQ(window->windowTitle(), "");
  Control<QCheckBox>("miRenameSelf")->click();
  EXPECT_EQ(window->windowTitle(), TfmMain::kWindowHint);
}

TEST_F(ShellTest, HidingTheGameRelatedControls) {
  OpenWithSettings("[Kestrix]\r\nHideUOSettings=1\r\n");
  const char* const game[] = {"gbUltimaOnline",    "miSOTShipControl", "miSOTHouseControl",
                              "miSOTAnimalVendor", "miSPosHC",         "miSPosSC",
                              "miSPosAC"};
  // Elsewhere: the character panel's version and layout buttons, the other pages' groups
  // and panel buttons.
  const char* const others[] = {"Label1",         "cbClVer", "sbCFCP1",    "sbCFCP2",
                                "sbCFCP3",        "sbCFCP4", "sbCFCP5",    "sbCFCP7",
                                "gbStartLoginUO", "gbGM",    "sbSControl", "sbHouseControl",
                                "sbAnimalControl"};
  auto other = [this](const char* name) {
    QWidget* found = window->findChild<QWidget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  };
  for (const char* name : game) EXPECT_TRUE(Options()->control(name)->isHidden()) << name;
  for (const char* name : others) EXPECT_TRUE(other(name)->isHidden()) << name;
  QMenu* templates = window->findChild<QMenu*>("miUltimaOnline");
  ASSERT_NE(templates, nullptr);
  EXPECT_FALSE(templates->menuAction()->isVisible()) << "the editor menu's game templates";
  EXPECT_FALSE(Options()->control("cbSOT")->isHidden());
  EXPECT_FALSE(other("sbCFCP8")->isHidden()) << "the variables alone are not the game's";
  EXPECT_FALSE(other("sbMacros")->isHidden());
  EXPECT_TRUE(window->charPanel().grab().save(QString(KESTRIX_UI_OUTPUT_DIR) +
                                              "/char-panel-game-hidden.png"));
  Control<QCheckBox>("cbHideUOSettings")->click();
  for (const char* name : game) EXPECT_FALSE(Options()->control(name)->isHidden()) << name;
  for (const char* name : others) EXPECT_FALSE(other(name)->isHidden()) << name;
  EXPECT_TRUE(templates->menuAction()->isVisible());
}

// Stopping and pausing a script on a failed read of the client exclude each other; a
// file that holds both shows (and means) stopping.
TEST_F(ShellTest, TheReadFailureStopAndPauseExcludeEachOther) {
  OpenWithSettings("[Kestrix]\r\nErrorReadCP=7\r\n");
  QCheckBox* stop = Control<QCheckBox>("miStopSErrorRead");
  QCheckBox* pause = Control<QCheckBox>("miPauseSErrorRead");
  QCheckBox* inform = Control<QCheckBox>("miInformErrorRead");
  EXPECT_TRUE(stop->isChecked());
  EXPECT_FALSE(pause->isChecked());
  EXPECT_TRUE(inform->isChecked());
  stop->click();
  EXPECT_FALSE(pause->isChecked()) << "the pause the file also held goes with the stop";
  EXPECT_EQ(window->runnerOptions().clientReadFailure, kClientReadInform);
  pause->click();
  EXPECT_TRUE(pause->isChecked());
  EXPECT_FALSE(stop->isChecked());
  EXPECT_EQ(window->runnerOptions().clientReadFailure, kClientReadPause | kClientReadInform);
  stop->click();
  EXPECT_TRUE(stop->isChecked());
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(window->runnerOptions().clientReadFailure, kClientReadStop | kClientReadInform);
  EXPECT_TRUE(Options()->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/options-read-failure.png"));
  stop->click();
  EXPECT_FALSE(stop->isChecked());
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(window->runnerOptions().clientReadFailure, kClientReadInform);
}

TEST_F(ShellTest, TheTrayTakesTheMinimizedWindowAndADoubleClickBringsItBack) {
  trayAvailable = [] { return true; };
  OpenWithSettings();
  EXPECT_EQ(window->shell().tray(), nullptr);
  Control<QCheckBox>("miMinToTray")->click();
  QSystemTrayIcon* tray = window->shell().tray();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->isVisible());
  EXPECT_EQ(tray->toolTip(), TfmMain::kWindowHint);
  window->showMinimized();
  ASSERT_TRUE(Eventually([&] { return !window->isVisible(); }));
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  Control<QCheckBox>("miMinToTray")->click();
  EXPECT_FALSE(tray->isVisible());
  window->showMinimized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible()) << "without the tray a minimized window stays";
}

// No notification area: a minimized start with the tray stays on the taskbar, and the
// log says why.
TEST_F(ShellTest, WithoutATrayAMinimizedStartStaysReachable) {
  trayAvailable = [] { return false; };
  OpenWithSettings("[Kestrix]\r\nMinToTray=1\r\nStartMinimized=1\r\n");
  QCoreApplication::processEvents();
  EXPECT_EQ(window->shell().tray(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isMinimized());
  const auto& lines = window->log().book().Page("").lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no notification area"), std::string::npos) << lines[0];
}

TEST_F(ShellTest, StayOnTopFollowsItsBoxAndTheLogWindowKeepsTheCare) {
  OpenWithSettings("[Kestrix]\r\nSOT=0\r\n");
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->shell().CareInstalled());
  Control<QCheckBox>("cbSOT")->click();
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->shell().CareInstalled());
  window->miLogWindowClick();
  EXPECT_TRUE(window->log().window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Control<QCheckBox>("cbSOT")->click();
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->shell().CareInstalled()) << "the log window still needs it";
}

}  // namespace
}  // namespace kestrix::ui::testing
