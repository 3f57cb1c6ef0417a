// The hot keys in the window: what the check boxes, key buttons, the script list and the
// editing fields do, pressed through the simulated desktop.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include "app/hotkeys/hot_key_table.h"
#include "app/ui/settings_hooks.h"
#include "base/message_catalog.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

namespace fs = std::filesystem;
using namespace kestrix::hotkeys;

constexpr uint32_t kAltMod = platform::mod::kAlt, kCtrlMod = platform::mod::kControl;
constexpr uint32_t kVkEnd = 0x23, kVkF6 = 0x75, kVkF7 = 0x76;

class HotKeysUiTest : public UiTest {
 protected:
  TfmMain& OpenWithSettings() { return Open({}, &settings); }
  HotKeyController& Keys() { return window->hotKeys().controller(); }
  // The press's event runs on the interface thread, after the press.
  bool Press(uint32_t modifiers, uint32_t vk) {
    const bool registered = desktop.PressHotKey(modifiers, vk);
    QCoreApplication::processEvents();
    return registered;
  }
  std::vector<int> Active() {
    std::vector<int> active;
    for (int i = 0; i < kRecordCount; ++i) {
      if (Keys().Active(i)) active.push_back(i);
    }
    return active;
  }
  void EditTo(const char* key, bool alt, bool ctrl) {
    auto* list = Find<QComboBox>("cbHKList");
    list->setCurrentIndex(list->findText(key));
    emit list->activated(list->currentIndex());
    Find<QCheckBox>("cbAlt")->setChecked(alt);
    Find<QCheckBox>("cbCtrl")->setChecked(ctrl);
    Find<QCheckBox>("cbShift")->setChecked(false);
    ASSERT_TRUE(Find<QPushButton>("sbApply")->isEnabled());
    Find<QPushButton>("sbApply")->click();
  }
  QString Cell(int row, int displayedColumn) {
    QTableWidgetItem* item = Find<QTableWidget>("sghkScriptHKList")->item(row, displayedColumn);
    return item ? item->text() : QString();
  }
  bool RunnerRunning(int slot) { return window->runners().At(slot)->Running(); }

  std::vector<std::string> logged;
  IniSettingsHooks settings{[this](const std::string& line) { logged.push_back(line); }};
};

TEST_F(HotKeysUiTest, WithoutASettingsFileOnlyStopAllIsOnAndItStopsAllScripts) {
  OpenWithSettings();
  EXPECT_EQ(Active(), std::vector<int>{kStopAllScript});
  EXPECT_TRUE(Find<QCheckBox>("cbhkStopAllScript")->isChecked());
  EXPECT_EQ(Find<QCheckBox>("cbhkStopAllScript")->property("Tag").toInt(), kStopAllScript + 1);
  EXPECT_FALSE(Find<QCheckBox>("cbhkSScript")->isChecked());
  EXPECT_EQ(Find<QToolButton>("lhkStopAllScript")->text(), "Ctrl + Alt + End");
  EXPECT_TRUE(Find<QCheckBox>("cbEnableHK")->isChecked());

  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  ASSERT_TRUE(RunnerRunning(0));
  EXPECT_TRUE(Press(kCtrlMod | kAltMod, kVkEnd));
  EXPECT_TRUE(Eventually([&] { return !RunnerRunning(0) && !Start()->isChecked(); }));
  EXPECT_FALSE(Press(kAltMod, 0x2E));  // the start hot key's default, off
}

TEST_F(HotKeysUiTest, AnEditAppliedToAnOffHotKeyEnablesItAndShowsItsKey) {
  OpenWithSettings();
  Find<QToolButton>("lhkSScript")->click();
  EXPECT_FALSE(Find<QPushButton>("sbApply")->isEnabled());  // off: nothing to apply yet
  EditTo("End", true, false);
  EXPECT_TRUE(Find<QCheckBox>("cbhkSScript")->isChecked());
  EXPECT_EQ(Find<QToolButton>("lhkSScript")->text(), "Alt + End");
  EXPECT_EQ(Start()->toolTip(), "Alt + End");

  window->editor().SetLines({"set #n #n + 1"});
  EXPECT_TRUE(Press(kAltMod, kVkEnd));
  EXPECT_TRUE(Eventually([&] { return RunnerRunning(0) && Start()->isChecked(); }));
  EXPECT_TRUE(Press(kAltMod, kVkEnd));
  EXPECT_TRUE(Eventually([&] { return !RunnerRunning(0) && !Start()->isChecked(); }));
}

TEST_F(HotKeysUiTest, AllOffAndOnRestoresTheSameHotKeys) {
  OpenWithSettings();
  window->bAddClick();  // tab 1
  Find<QCheckBox>("cbhkScr")->click();
  Find<QCheckBox>("cbhkEnableAllHotKeys")->click();
  window->hotKeys().ListCellClicked(1, 5);  // the pause mark of script 1
  ASSERT_EQ(Cell(1, 5), "X");
  const std::vector<int> before = Active();
  ASSERT_EQ(before, (std::vector<int>{kScr, kStopAllScript, kEnableAllHotKeys, PauseRecord(1)}));

  Find<QCheckBox>("cbEnableHK")->click();
  EXPECT_EQ(Active(), std::vector<int>{kEnableAllHotKeys});
  EXPECT_FALSE(Find<QCheckBox>("cbhkScr")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbhkScr")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("cbhkEnableAllHotKeys")->isEnabled());
  EXPECT_EQ(Cell(1, 5), " ");

  EXPECT_TRUE(Press(kCtrlMod, 0x14));  // hkEnableAllHotKeys switches them on again
  EXPECT_EQ(Active(), before);
  EXPECT_TRUE(Find<QCheckBox>("cbEnableHK")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbhkScr")->isChecked());
  EXPECT_EQ(Cell(1, 5), "X");
}

TEST_F(HotKeysUiTest, AScriptsOwnHotKeysStartPauseAndStopIt) {
  OpenWithSettings();
  window->editor().SetLines({"set hotkeystart ^{F6}", "set hotkeypause ^{F7}",
                             "set hotkeystart {F99}", "set #e errorlevel", "end_script"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return !RunnerRunning(0); }));
  EXPECT_EQ(Cell(0, 3), "Ctrl + F6");
  EXPECT_EQ(Cell(0, 4), "Ctrl + F7");
  EXPECT_EQ(Cell(0, 2), "X");
  EXPECT_EQ(Cell(0, 5), "X");
  EXPECT_EQ(Runner(0).ErrorLevel, 3);

  // With nothing in the editor the start hot key leaves the script stopped.
  window->editor().SetLines({});
  EXPECT_TRUE(Press(kCtrlMod, kVkF6));
  EXPECT_FALSE(RunnerRunning(0));
  EXPECT_FALSE(Start()->isChecked());
  // The pause hot key of a stopped script does nothing.
  EXPECT_TRUE(Press(kCtrlMod, kVkF7));
  EXPECT_FALSE(RunnerRunning(0));
  EXPECT_FALSE(Runner(0).Paused());
  EXPECT_FALSE(Pause()->isEnabled());

  window->editor().SetLines({"set #n #n + 1"});
  EXPECT_TRUE(Press(kCtrlMod, kVkF6));
  ASSERT_TRUE(Eventually([&] { return RunnerRunning(0) && Start()->isChecked(); }));
  EXPECT_TRUE(Press(kCtrlMod, kVkF7));
  EXPECT_TRUE(Eventually([&] { return Runner(0).Paused() && Pause()->isChecked(); }));
  EXPECT_TRUE(Press(kCtrlMod, kVkF7));
  EXPECT_TRUE(Eventually([&] { return !Runner(0).Paused() && !Pause()->isChecked(); }));
  EXPECT_TRUE(Press(kCtrlMod, kVkF6));
  EXPECT_TRUE(Eventually([&] { return !RunnerRunning(0) && !Start()->isChecked(); }));
}

TEST_F(HotKeysUiTest, TheCharacterPanelAndConsoleTextKeysAct) {
  OpenWithSettings();
  Find<QCheckBox>("cbhkCharParams")->click();            // Ctrl + P
  Find<QCheckBox>("cbhkClipboardConsoleText")->click();  // Ctrl + Insert
  EXPECT_TRUE(Press(kCtrlMod, 'P'));
  EXPECT_TRUE(window->charPanel().isVisible());
  EXPECT_TRUE(Find<QToolButton>("sbCharParams")->isChecked());
  EXPECT_TRUE(Press(kCtrlMod, 'P'));
  EXPECT_FALSE(window->charPanel().isVisible());
  // No client on this desktop: the clipboard gets the read error.
  EXPECT_TRUE(Press(kCtrlMod, 0x2D));
  EXPECT_EQ(desktop.ClipboardText(), MessageCatalog::Text(475));
}

TEST_F(HotKeysUiTest, TheHotKeysSectionComesBackAfterARestart) {
  OpenWithSettings();
  window->bAddClick();  // tab 1
  Find<QToolButton>("lhkScr")->click();
  EditTo("F11", false, true);
  window->hotKeys().ListCellClicked(1, 3);  // the start key of script 1
  EditTo("F6", true, false);
  settings.SaveSettings(*window);
  const std::string file = ReadBytes(fs::path(Folder()) / "kestrix.ini");
  EXPECT_NE(file.find("Scr=True,F11,0,0,1,0,"), std::string::npos) << file;
  EXPECT_NE(file.find("ScriptHKList_1=True,F6,0,1,0,0,"), std::string::npos) << file;
  EXPECT_NE(file.find("StopAllScript=True,End,0,1,1,0,"), std::string::npos) << file;

  window.reset();
  WriteBytes(fs::path(Folder()) / "Scripts" / "one.txt", "set #a 1\r\n");
  // The tab of script 1 comes back with the file it had.
  std::string again = file;
  again += "\r\n[Script]\r\nLast_script1=Scripts\\one.txt\r\n";
  WriteBytes(fs::path(Folder()) / "kestrix.ini", again);
  IniSettingsHooks reread;
  Open({}, &reread);
  EXPECT_EQ(Active(), (std::vector<int>{kScr, kStopAllScript, StartRecord(1)}));
  EXPECT_EQ(Find<QToolButton>("lhkScr")->text(), "Ctrl + F11");
  EXPECT_EQ(Cell(1, 3), "Alt + F6");
  EXPECT_EQ(Cell(1, 2), "X");
}

}  // namespace
}  // namespace kestrix::ui::testing
