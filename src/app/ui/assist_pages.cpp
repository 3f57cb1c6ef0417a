/*
 * Builds the General and Other pages with their tool windows and carries settings, hot keys and
 * window picks between them and the rest of the program. The constructor creates the widgets; Load
 * then fills them and Collect reads them back. Panel windows are tracked in panels_, which ties
 * each to its button, option bits and last place. Three check boxes are shared with the options
 * window: once BindSharedOptions has run, toggling one writes straight into the bound Settings.
 * Shutdown ends the running work before the destructor deletes the widgets.
 */
#include "app/ui/assist_pages.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QTime>
#include <QVBoxLayout>

#include "app/assist/auto_move.h"
#include "app/assist/macro_typing.h"
#include "app/assist/tool_placement.h"
#include "window/binding.h"

namespace kestrix::ui {

AssistPages::AssistPages(QWidget& window, AssistHost& host, AppModel& model, QTabWidget& pages,
                         Hooks hooks)
    : window_(window), host_(host), model_(model), pages_(pages), hooks_(std::move(hooks)) {
  general_ = BuildGeneralPage();
  other_ = BuildOtherPage();
  pages_.addTab(general_, MessageOr(6, "Общее"));
  pages_.addTab(other_, QString::fromUtf8("Разное"));
}

// The button and the window follow each other: toggling shows or hides the window, and the
// window's listener sets the button when it is shown or hidden some other way. Both lambdas keep a
// reference to panel, so it must be an entry that stays in place, as those of panels_ do.
QPushButton* AssistPages::PanelToggle(QWidget* page, ControlPanel& panel, const char* name,
                                      const QString& caption) {
  auto* button = new QPushButton(caption, page);
  button->setObjectName(name);
  button->setCheckable(true);
  panel.toggle = button;
  QObject::connect(button, &QPushButton::toggled, panel.window, [this, &panel](bool on) {
    if (on) {
      ShowPanel(panel);
    } else {
      panel.window->hide();
    }
  });
  panel.window->SetShownListener([&panel](bool shown) {
    if (!shown) panel.place = panel.window->pos();
    // With signals on, setChecked would emit toggled and show or hide the window a second time.
    const QSignalBlocker quiet(panel.toggle);
    panel.toggle->setChecked(shown);
  });
  return button;
}

const KestrixSettings& AssistPages::WindowOptions() const {
  // Bound options are read live, so a change made to them counts at the next look without another
  // Load.
  return sharedOptions_ ? sharedOptions_->kestrix : loadedOptions_;
}

void AssistPages::ShowPanel(ControlPanel& panel) {
  panel.window->adjustSize();
  assist::PanelPlacement placement;
  // A kept place counts only when this panel's bit is set: a mask of 24 is 8 + 16 and covers the
  // ship and house windows, not the animal window's 32.
  if ((WindowOptions().saveWinPosition & panel.rememberBit) && panel.place) {
    placement.remembered = platform::Point{panel.place->x(), panel.place->y()};
  }
  placement.mainWindow = ToRect(window_.frameGeometry());
  placement.width = panel.window->frameGeometry().width();
  placement.height = panel.window->frameGeometry().height();
  for (const ControlPanel& other : panels_) {
    if (&other != &panel && other.window->isVisible()) {
      placement.openPanels.push_back(ToRect(other.window->frameGeometry()));
    }
  }
  placement.desktop = ToRect(window_.screen()->availableGeometry());
  const platform::Point place = assist::PanelPlace(placement);
  panel.window->move(place.x, place.y);
  panel.window->show();
  panel.window->raise();
  // From its first showing on, the window is one the stay-on-top care looks after.
  if (!panel.shownOnce && hooks_.addFloatingWindow) {
    hooks_.addFloatingWindow(panel.window,
                             [this, window = panel.window] { return PanelStaysOnTop(window); });
  }
  panel.shownOnce = true;
}

bool AssistPages::PanelStaysOnTop(const QWidget* window) const {
  for (const ControlPanel& panel : panels_) {
    // With sot at 9, which is 8 + 1, the house and animal windows stay on top and the ship window,
    // bit 16, does not; a window that is no panel gets false.
    if (panel.window == window) return (WindowOptions().sot & panel.onTopBit) != 0;
  }
  return false;
}

QWidget* AssistPages::BuildGeneralPage() {
  auto* page = new QWidget();
  page->setObjectName("tsGeneral");
  auto* column = new QVBoxLayout(page);
  startLogin_ = new StartLoginGroup(host_, model_, page);
  startLogin_->SetClientOptions(hooks_.clientOptions);
  column->addWidget(startLogin_);
  servers_ = new ServerListWindow(host_, &window_);
  auto* serversButton = new QPushButton("Select UO server", page);
  serversButton->setObjectName("btSelectServer");
  QObject::connect(serversButton, &QPushButton::clicked, servers_, [this] {
    // The folder of the client's program.
    const std::string& program = model_.ClientPath();
    // C:\UO\client.exe gives C:\UO, cut at the last slash of either kind; a bare file name has no
    // folder and leaves the field empty.
    const size_t slash = program.find_last_of("\\/");
    servers_->pathEdit()->setText(
        FromCp1251(slash == std::string::npos ? std::string() : program.substr(0, slash)));
    // Centred over the main window, and on the desktop.
    servers_->adjustSize();
    QRect frame(QPoint(), servers_->frameGeometry().size());
    frame.moveCenter(window_.frameGeometry().center());
    const platform::Rect inside =
        assist::MovedInside(ToRect(frame), ToRect(window_.screen()->availableGeometry()));
    servers_->move(inside.left, inside.top);
    servers_->show();
    servers_->raise();
  });
  column->addWidget(serversButton);
  clickers_ = new ClickersPanel(host_, page);
  column->addWidget(clickers_);
  auto* second = new QGroupBox(QString::fromUtf8("Второе окно (Ctrl+B)"), page);
  second->setObjectName("gbSecondWindow");
  secondWindowLabel_ = new QLabel(second);
  (new QHBoxLayout(second))->addWidget(secondWindowLabel_);
  column->addWidget(second);

  auto* tools = new QHBoxLayout();
  ship_ = new ShipWindow(host_, &window_, &window_);
  house_ = new HouseWindow(host_, houseTexts_, &window_, &window_);
  animal_ = new AnimalWindow(host_, &window_);
  // The bits of "SOT" and "SaveWinPosition" that belong to each.
  panels_ = {ControlPanel{ship_, nullptr, 16, 8, &KestrixSettings::shipControlTop,
                          &KestrixSettings::shipControlLeft, std::nullopt},
             ControlPanel{house_, nullptr, 8, 16, &KestrixSettings::houseControlTop,
                          &KestrixSettings::houseControlLeft, std::nullopt},
             ControlPanel{animal_, nullptr, 1, 32, &KestrixSettings::animalControlTop,
                          &KestrixSettings::animalControlLeft, std::nullopt}};
  // panels_ has to be filled before this, because PanelToggle stores the button in the entry and a
  // later assignment would wipe it.
  tools->addWidget(PanelToggle(page, panels_[0], "sbSControl", "Ship Control"));
  tools->addWidget(PanelToggle(page, panels_[1], "sbHouseControl", "House Control"));
  tools->addWidget(PanelToggle(page, panels_[2], "sbAnimalControl", "Animal && Vendor"));
  auto* macrosButton = new QPushButton("Macros", page);
  macrosButton->setObjectName("sbMacros");
  macrosButton->setToolTip(QString::fromUtf8("Панель макросов."));
  QObject::connect(macrosButton, &QPushButton::clicked, page, [this] { ToggleMacrosBar(); });
  tools->addWidget(macrosButton);
  column->addLayout(tools);
  auto* saveMacros = new QPushButton(QString::fromUtf8("Сохранить макросы сообщений"), page);
  saveMacros->setObjectName("miSaveMacros");
  QObject::connect(saveMacros, &QPushButton::clicked, page, [this] {
    // Until the macro bar has been built there are no records in memory, and the button then
    // writes nothing over the saved ones.
    if (macros_ && saveMacros_) saveMacros_(macros_->records());
  });
  column->addWidget(saveMacros);
  column->addStretch();
  return page;
}

QWidget* AssistPages::BuildOtherPage() {
  auto* page = new QWidget();
  page->setObjectName("tsOther");
  auto* column = new QVBoxLayout(page);
  autoMove_ = new AutoMoveGroup(host_, page);
  column->addWidget(autoMove_);
  pageWatch_ = new PageWatchGroup(
      host_, [this] { return host_.LastMessageAddress(); }, page);
  pageWatch_->SetReadFailureOptions(
      [this] { return model_.runOptions().clientReadFailure.load(); });
  column->addWidget(pageWatch_);
  // The time is given as H:mm:ss, so five past seven is 7:05:00 without a leading zero. The
  // alarm's action starts the script only if btStart is not already down.
  alarm_ = new AlarmGroup(
      host_, [] { return QTime::currentTime().toString("H:mm:ss"); },
      [this] {
        if (!hooks_.startPressed()) hooks_.startScript();
      },
      page);
  column->addWidget(alarm_);
  column->addStretch();
  return page;
}

AssistPages::~AssistPages() {
  Shutdown();
  // The pages and windows go before the window's own parts that they use (the model).
  for (QWidget* widget :
       std::initializer_list<QWidget*>{general_, other_, servers_, ship_, house_, animal_}) {
    delete widget;
  }
}

// May run more than once, as the destructor calls it again: StopMode skips a thread already
// joined, the alarm is switched only while on, and resetting an empty macros_ does nothing.
void AssistPages::Shutdown() {
  startLogin_->StopMode();
  pageWatch_->watchBox()->setChecked(false);
  clickers_->StopAll();
  if (alarm_->on()) alarm_->Switch(false);
  macros_.reset();
}

QPushButton* AssistPages::toggleButton(const char* name) {
  return window_.findChild<QPushButton*>(name);
}

void AssistPages::Load(const Settings& settings) {
  autoMove_->Load(settings.autoMove);
  alarm_->Load(settings.alarm);
  startLogin_->Load(settings.client);
  pageWatch_->beepBox()->setChecked(settings.kestrix.gmPageAlarm);
  houseTexts_ = settings.houseMenu;
  loadedOptions_ = settings.kestrix;
  for (ControlPanel& panel : panels_) {
    // Both coordinates must be zero or more: top 40 with left -1 counts as no place, and ShowPanel
    // then passes on no remembered point.
    const int top = settings.kestrix.*panel.top, left = settings.kestrix.*panel.left;
    panel.place = top >= 0 && left >= 0 ? std::optional<QPoint>(QPoint(left, top)) : std::nullopt;
  }
}

void AssistPages::Collect(Settings& settings) const {
  // Of these groups the options window keeps the shared options (BindSharedOptions).
  const bool minimized = settings.client.startUOMinimized, startOnly = settings.client.startUOOnly;
  const bool moveMouse = settings.autoMove.moveMouse;
  autoMove_->Store(settings.autoMove);
  alarm_->Store(settings.alarm);
  startLogin_->Store(settings.client);
  // startLogin_->Store has just written the box states here; with the option on and the box off,
  // putting the earlier value back leaves the option on.
  settings.client.startUOMinimized = minimized;
  settings.client.startUOOnly = startOnly;
  settings.autoMove.moveMouse = moveMouse;
  settings.kestrix.gmPageAlarm = pageWatch_->beepBox()->isChecked();
  settings.houseMenu = houseTexts_;
  for (const ControlPanel& panel : panels_) {
    // An open panel is asked for its position, since the listener renews place only at hiding;
    // with no place either, the coordinates in settings stay as they were.
    const std::optional<QPoint> place =
        panel.window->isVisible() ? std::optional<QPoint>(panel.window->pos()) : panel.place;
    if (!place) continue;
    settings.kestrix.*panel.top = place->y();
    settings.kestrix.*panel.left = place->x();
  }
}

void AssistPages::BindSharedOptions(Settings& options) {
  const bool bound = sharedOptions_ != nullptr;
  sharedOptions_ = &options;
  // The boxes are connected once; a later call just turns the pointer to other options, which the
  // connected lambdas read at each toggle. The options must outlive their binding.
  if (bound) {
    SyncSharedOptions();
    return;
  }
  shared_ = {
      {startLogin_->minimizedBox(), [](Settings& s) -> bool& { return s.client.startUOMinimized; }},
      {startLogin_->startOnlyBox(), [](Settings& s) -> bool& { return s.client.startUOOnly; }},
      {autoMove_->moveCursorBox(), [](Settings& s) -> bool& { return s.autoMove.moveMouse; }}};
  for (const SharedOption& option : shared_) {
    QObject::connect(option.box, &QCheckBox::toggled, option.box,
                     [this, field = option.field](bool on) { field(*sharedOptions_) = on; });
  }
  SyncSharedOptions();
}

void AssistPages::SyncSharedOptions() {
  if (!sharedOptions_) return;
  // setChecked emits toggled only on a change, and the write that follows stores the value just
  // read, so no loop arises.
  for (const SharedOption& option : shared_) option.box->setChecked(option.field(*sharedOptions_));
}

void AssistPages::SetMacroFile(std::function<std::vector<MacroButton>(int count)> load,
                               std::function<void(const std::vector<MacroButton>&)> save) {
  // Has to come before the macro bar is first shown; without a load function the bar is built with
  // no records.
  loadMacros_ = std::move(load);
  saveMacros_ = std::move(save);
}

void AssistPages::ToggleMacrosBar() {
  if (!macros_) {
    // The records are read when the bar is first shown.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int count = assist::MacroButtonCount(screen ? screen->geometry().width() : 1024);
    macros_ = std::make_unique<MacrosBar>(
        host_, count, loadMacros_ ? loadMacros_(count) : std::vector<MacroButton>{});
  }
  macros_->setVisible(!macros_->isVisible());
}

void AssistPages::WireHotKeys(hotkeys::HotKeyController& hotKeys) {
  using namespace hotkeys;
  for (int row = 1; row <= 5; ++row) {
    // Rows count from 1 while the action ids run on from kClicker1, so row 3 is kClicker1 + 2.
    hotKeys.SetAction(kClicker1 + row - 1, [this, row] { clickers_->ToggleRow(row); });
  }
  hotKeys.SetAction(kMes, [this] { ToggleMacrosBar(); });
  const int moves[] = {kMove1, kMove2, kMove3};
  for (int slot = 1; slot <= assist::kAutoMoveSlots; ++slot) {
    // moves holds three ids, so kAutoMoveSlots must not exceed 3; the ids for setting a point are
    // counted on from kSetMove1 instead.
    hotKeys.SetAction(moves[slot - 1], [this, slot] { autoMove_->Move(slot); });
    hotKeys.SetAction(kSetMove1 + slot - 1, [this, slot] { autoMove_->SetPoint(slot); });
  }
}

bool AssistPages::PickForWaitingPanels() {
  // A choice the watcher takes ends here, so a waiting login does not get the same key press.
  if (pageWatch_->PickWhileDown()) {
    // The option boxes show the watched client's state from now on.
    if (hooks_.refreshClientOptions) hooks_.refreshClientOptions(pageWatch_->watchedWindow());
    return true;
  }
  platform::Desktop& desktop = host_.desktop();
  return startLogin_->PickWhileWaiting(desktop.WindowFromPoint(desktop.GetCursorPos()));
}

void AssistPages::PickOnPage(platform::Point client) {
  if (pages_.currentWidget() == general_) {
    clickers_->SetClickPoint(client);
  } else if (pages_.currentWidget() == other_) {
    autoMove_->PickWhileDown();
  }
}

void AssistPages::PickSecondWindow() {
  const window::SecondWindowPick pick = window::PickSecondWindow(host_.desktop());
  if (pick.window == 0) {
    // A failed choice leaves the earlier second window and its label in place.
    host_.ShowError(pick.errorText);
    return;
  }
  secondWindow_ = pick.window;
  secondWindowLabel_->setText(FromCp1251(pick.groupCaption));
}

}  // namespace kestrix::ui
