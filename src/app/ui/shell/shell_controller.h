#pragma once
// How the main window behaves as a desktop window: the options it keeps beside the model
// (the options window's settings), the tray icon and minimizing to it, the stay-on-top
// care of the program's floating windows, the caption when renamed, and hiding the
// game-related controls. Runs on the interface thread.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options_table.h"
#include "app/settings.h"
#include "app/ui/options/options_window.h"

namespace kestrix::ui {

class TfmMain;

class ShellController : public QObject {
 public:
  // Says whether the desktop has a notification area (the system's answer by default).
  using TrayProbe = std::function<bool()>;

  explicit ShellController(TfmMain& window, TrayProbe trayAvailable = {});
  ~ShellController() override;

  // The options window's settings: what the settings file gave, edited by the window.
  Settings& options() { return options_; }
  // After the settings are read: every option takes effect.
  void SetOptions(const Settings& settings);
  // One option was changed in the options window.
  void OptionChanged(const OptionEntry& entry);
  // Called after each change of an option in the options window (controls elsewhere that
  // show the same options follow it).
  void SetOptionsListener(std::function<void()> listener) {
    optionsListener_ = std::move(listener);
  }

  // miOptionsClick: created on first use, then shown or hidden.
  void ToggleOptionsWindow();
  OptionsWindow* optionsWindow() const { return optionsWindow_; }

  // The caption when no script runs: the renamed one, or the program's hint.
  QString IdleCaption() const;
  void ApplyCaption();

  // The tray: on start-up and with the check box.
  void ApplyTray();
  QSystemTrayIcon* tray() const { return tray_; }
  bool TrayAvailable() const;
  // The window was minimized: with the tray it goes to the tray instead.
  void WindowMinimized();
  void RestoreFromTray();
  void SetTrayTip(const QString& tip);

  // A floating window of the program that the stay-on-top care looks after while
  // stayOnTop says so.
  void AddFloatingWindow(QWidget* window, std::function<bool()> stayOnTop);
  // The program lost the activation: the windows that should stay on top are raised.
  void ApplicationDeactivated();
  bool CareInstalled() const { return careInstalled_; }

  // The controls of the game client disappear while cbHideUOSettings is checked.
  void ApplyGameControlsHidden();

 private:
  struct Floating {
    QPointer<QWidget> window;
    std::function<bool()> stayOnTop;
  };
  void ApplyStayOnTop();
  void ApplyToModel();
  bool MainOnTop() const;

  TfmMain& window_;
  TrayProbe trayAvailable_;
  Settings options_;
  QPointer<OptionsWindow> optionsWindow_;
  QSystemTrayIcon* tray_ = nullptr;
  std::vector<Floating> floating_;
  std::function<void()> optionsListener_;
  bool careInstalled_ = false;
  bool trayFallbackNoted_ = false;
};

}  // namespace kestrix::ui
