#pragma once
// The options window: every control of the options table, in its groups, bound to one
// Settings value that the window holds no copy of. A change is written into the settings
// at once and announced; "Save" saves all settings; closing only hides the window.
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <map>
#include <string>

#include "app/options_table.h"
#include "app/settings.h"

namespace kestrix::ui {

class OptionsWindow : public QDialog {
 public:
  using Changed = std::function<void(const OptionEntry&)>;
  OptionsWindow(QWidget* owner, Settings& settings, Changed changed, std::function<void()> save);

  // Shows the values the settings hold now.
  void Refresh();
  QWidget* control(const std::string& name) const;
  // Hides or shows the game-related controls (cbHideUOSettings).
  void SetGameControlsHidden(bool hidden);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeControl(const OptionEntry& entry, QWidget* parent);
  void Edited(const OptionEntry& entry, int value);

  Settings& settings_;
  Changed changed_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QWidget*> groups_;
  bool refreshing_ = false;
};

}  // namespace kestrix::ui
