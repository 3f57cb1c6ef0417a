#pragma once
// The hot keys in the window: the switch of all hot keys (cbEnableHK) and the button of
// the editing window (sbEditHK), the "Edit HotKeys" tool window with the group box of
// the 34 built-in hot keys, the script hot-key list and the editing fields. The state is
// the controller's; the widgets show it and hand it the user's clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/hotkeys/hot_key_controller.h"
#include "app/hotkeys/macro_hot_keys.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/set_command.h"
#include "window/screenshot.h"

namespace kestrix::ui {

class HotKeysPanel : public QObject, public ScriptHotKeys {
 public:
  // The editing window is a tool window of mainWindow; the switch and the button are
  // children of controlsParent, for the window to place.
  HotKeysPanel(QWidget* mainWindow, platform::Desktop& desktop, RunnerTable& table,
               RunnerOptions& options);
  ~HotKeysPanel() override;
  HotKeysPanel(const HotKeysPanel&) = delete;
  HotKeysPanel& operator=(const HotKeysPanel&) = delete;

  hotkeys::HotKeyController& controller() { return *controller_; }
  QCheckBox* enableBox() const { return cbEnableHK_; }
  QToolButton* editButton() const { return sbEditHK_; }
  QDialog* editWindow() const { return editWindow_; }
  // Where the lines of failed claims go.
  void SetLog(std::function<void(const std::string&)> log);

  // What the screenshot hot key saves, from section "Screen_saver".
  window::ScreenshotSettings screenshot;
  // The recorder's hot keys, made by the window.
  std::unique_ptr<hotkeys::MacroHotKeys> macros;

  // The list's displayed column of a stored one (0 start mark ... 5 pause mark), and back.
  static int DisplayedColumn(int stored);
  static int StoredColumn(int displayed);
  // A click on a cell of the script list, by displayed column.
  void ListCellClicked(int row, int displayedColumn);
  void SelectForEditing(int record);
  void ApplyClicked();  // sbApply
  void SoundFileSelectClicked(const std::function<std::string(const std::string&)>& ask);

  // ScriptHotKeys, called on runner threads.
  bool IsKeyName(const std::string& name) override;
  int Assign(TScanThread& runner, const ScriptHotKey& key) override;
  bool LogFailures() override { return options_.logHotKeyErrors; }

 private:
  void BuildSwitch(QWidget* parent);
  void BuildEditWindow(QWidget* mainWindow);
  QWidget* BuildBuiltInGrid(QWidget* parent);
  QWidget* BuildEditFields(QWidget* parent);
  void Show(int record);
  void ShowBuiltIn(int index);
  void ShowKeyInCommand(int index);
  void ShowList();
  void ShowFields(const hotkeys::EditFields& fields);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* mainWindow_;
  RunnerTable& table_;
  RunnerOptions& options_;
  std::unique_ptr<hotkeys::HotKeyController> controller_;
  QCheckBox* cbEnableHK_ = nullptr;
  QToolButton* sbEditHK_ = nullptr;
  QDialog* editWindow_ = nullptr;
  std::array<QCheckBox*, hotkeys::kBuiltInCount> checkBoxes_{};
  std::array<QToolButton*, hotkeys::kBuiltInCount> keyButtons_{};
  QTableWidget* list_ = nullptr;  // sghkScriptHKList
  QComboBox* cbHKList_ = nullptr;
  QCheckBox* cbShift_ = nullptr;
  QCheckBox* cbAlt_ = nullptr;
  QCheckBox* cbCtrl_ = nullptr;
  QCheckBox* cbHotKeyIsHolded_ = nullptr;
  QLineEdit* eSoundFileSelect_ = nullptr;
  QPushButton* sbApply_ = nullptr;
  bool showing_ = false;  // the widgets are being set from the state
  std::function<void(const std::string&)> log_;
};

// Section "Screen_saver" for the screenshot hot key.
void ApplyScreenshotSettings(HotKeysPanel& panel, const ScreenSaverSettings& settings);

}  // namespace kestrix::ui
