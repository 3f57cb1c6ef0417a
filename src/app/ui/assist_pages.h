#pragma once
// The main window's General and Other pages and the assistant tool windows: the client
// start and login group, the clickers, the second window, the control-panel windows and
// the macro bar on the General page; auto-move, the page watcher and the alarm clock on
// the Other page. The widgets are app/ui/assist's; this puts them on the pages, wires
// their toggle buttons, settings, hot keys and the Ctrl+A of the non-script pages.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/app_model.h"
#include "app/hotkeys/hot_key_controller.h"
#include "app/settings.h"
#include "app/settings_ini.h"
#include "app/ui/assist/assist_host.h"
#include "app/ui/assist/clickers_panel.h"
#include "app/ui/assist/control_windows.h"
#include "app/ui/assist/macros_bar.h"
#include "app/ui/assist/other_tab_groups.h"
#include "app/ui/assist/start_login_group.h"

namespace kestrix::ui {

class AssistPages {
 public:
  // What the pages need from the window besides the host: starting the selected script.
  struct Hooks {
    std::function<bool()> startPressed;  // btStart is down
    std::function<void()> startScript;   // press btStart
    // The character panel's client option boxes, for the login button's rule.
    std::function<assist::ClientOptionStates()> clientOptions;
    // The character panel's client option boxes read from a client window's process.
    std::function<void(platform::Hwnd)> refreshClientOptions;
    // A control panel shown for the first time, for the window's stay-on-top care, with
    // whether it is to stay on top.
    std::function<void(QWidget*, std::function<bool()>)> addFloatingWindow;
  };

  AssistPages(QWidget& window, AssistHost& host, AppModel& model, QTabWidget& pages, Hooks hooks);

  // Ends the panels' threads and timers and removes their widgets (the window is going).
  ~AssistPages();
  void Shutdown();
  // The settings the pages show, and back.
  void Load(const Settings& settings);
  void Collect(Settings& settings) const;
  // The options the options window shows as well (the client's start minimized and start
  // only, auto-move's cursor moving): the page's boxes write them into options and follow
  // them through SyncSharedOptions.
  void BindSharedOptions(Settings& options);
  void SyncSharedOptions();
  // The macro records come from and go to the settings file itself.
  void SetMacroFile(std::function<std::vector<MacroButton>(int count)> load,
                    std::function<void(const std::vector<MacroButton>&)> save);

  // The hot keys that fire the panels.
  void WireHotKeys(hotkeys::HotKeyController& hotKeys);
  // Whether the ship, house or animal window is to stay on top: its box of the options'
  // group.
  bool PanelStaysOnTop(const QWidget* panel) const;

  // Ctrl+A: the page watcher's and the login's choice first; false when neither took it.
  bool PickForWaitingPanels();
  // Ctrl+A on the General or Other page, after MainWorkWindow was bound to the window
  // under the cursor: the click point, or the auto-move slots that are down.
  void PickOnPage(platform::Point client);
  // Ctrl+B on the other pages: the window under the cursor becomes SecondWindow.
  void PickSecondWindow();
  bool OnScriptPage() const { return pages_.currentIndex() == 0; }

  platform::Hwnd secondWindow() const { return secondWindow_; }
  void ToggleMacrosBar();
  ClickersPanel& clickers() { return *clickers_; }
  AutoMoveGroup& autoMove() { return *autoMove_; }
  AlarmGroup& alarm() { return *alarm_; }
  PageWatchGroup& pageWatch() { return *pageWatch_; }
  StartLoginGroup& startLogin() { return *startLogin_; }
  QWidget* generalPage() { return general_; }
  QWidget* otherPage() { return other_; }
  QPushButton* toggleButton(const char* name);
  MacrosBar* macrosBar() { return macros_.get(); }
  ShipWindow* shipWindow() { return ship_; }
  HouseWindow* houseWindow() { return house_; }
  AnimalWindow* animalWindow() { return animal_; }
  ServerListWindow* serverListWindow() { return servers_; }

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildOtherPage();
  // One of the ship, house and animal windows, with its bits of the options "SOT" and
  // "SaveWinPosition" and its place in section Kestrix.
  struct ControlPanel {
    CommandWindow* window = nullptr;
    QPushButton* toggle = nullptr;
    int onTopBit = 0;
    int rememberBit = 0;
    int KestrixSettings::*top = nullptr;
    int KestrixSettings::*left = nullptr;
    std::optional<QPoint> place;  // where it was last, or where the settings say
    bool shownOnce = false;
  };
  // The page's button that shows and hides a panel, and shows whether it is open.
  QPushButton* PanelToggle(QWidget* page, ControlPanel& panel, const char* name,
                           const QString& caption);
  void ShowPanel(ControlPanel& panel);
  // The options the window uses now: the options window's, else the loaded ones.
  const KestrixSettings& WindowOptions() const;

  QWidget& window_;
  AssistHost& host_;
  AppModel& model_;
  QTabWidget& pages_;
  Hooks hooks_;
  QWidget* general_ = nullptr;
  QWidget* other_ = nullptr;
  StartLoginGroup* startLogin_ = nullptr;
  ClickersPanel* clickers_ = nullptr;
  AutoMoveGroup* autoMove_ = nullptr;
  PageWatchGroup* pageWatch_ = nullptr;
  AlarmGroup* alarm_ = nullptr;
  QLabel* secondWindowLabel_ = nullptr;
  platform::Hwnd secondWindow_ = 0;
  HouseMenuSettings houseTexts_;
  ShipWindow* ship_ = nullptr;
  HouseWindow* house_ = nullptr;
  AnimalWindow* animal_ = nullptr;
  ServerListWindow* servers_ = nullptr;
  std::array<ControlPanel, 3> panels_;
  KestrixSettings loadedOptions_;
  std::unique_ptr<MacrosBar> macros_;
  struct SharedOption {
    QCheckBox* box;
    bool& (*field)(Settings&);
  };
  std::vector<SharedOption> shared_;
  Settings* sharedOptions_ = nullptr;
  std::function<std::vector<MacroButton>(int count)> loadMacros_;
  std::function<void(const std::vector<MacroButton>&)> saveMacros_;
};

}  // namespace kestrix::ui
