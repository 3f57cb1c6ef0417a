#pragma once
// Binds the main window's widgets that show the model to it, both ways: the line delay,
// step mode and logging of the shown script, the run buttons, and the recent-files menu.
// The widgets hold nothing the model does not: an edit goes into the model at once, and
// every change of the model is shown.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <string>

#include "app/app_model.h"

namespace kestrix::ui {

class SettingsBinding {
 public:
  struct Widgets {
    QLineEdit* lineDelay;    // edPause
    QCheckBox* stepMode;     // cbDebug
    QCheckBox* logCommands;  // cbLoggingCommands
    QToolButton* start;      // btStart
    QToolButton* pause;      // sbPause
    QMenu* recentFiles;      // miReOpen
  };
  // shownSlot: the slot in the editor, -1 for none; openRecent: a recent file chosen.
  SettingsBinding(AppModel& model, Widgets widgets, std::function<int()> shownSlot,
                  std::function<void(const std::string&)> openRecent);
  ~SettingsBinding();
  SettingsBinding(const SettingsBinding&) = delete;
  SettingsBinding& operator=(const SettingsBinding&) = delete;

  // Shows the shown slot's fields again (after the shown slot changed).
  void ShowSlot();

 private:
  void OnModelChange(ModelChange change, int slot);
  void ShowButtons();
  void ShowRecentFiles();
  void EditShownSlot(const std::function<void(ScriptSlot&)>& change);

  AppModel& model_;
  Widgets widgets_;
  std::function<int()> shownSlot_;
  std::function<void(const std::string&)> openRecent_;
  int token_ = -1;
  bool showing_ = false;  // a change being shown is no edit
};

}  // namespace kestrix::ui
