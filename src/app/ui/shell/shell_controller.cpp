#include "app/ui/shell/shell_controller.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include "app/ui/log/log_controller.h"
#include "app/ui/main_window.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

constexpr int kMainOnTop = 32;  // cbSOT's bit of "SOT"
constexpr int kTrayTipLimit = 63;

// The program's icon, drawn: a "K" on blue.
QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(24, 64, 140));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(24);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "K");
  return QIcon(pixmap);
}

bool OptionIn(const OptionEntry& entry, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (std::string_view(entry.name) == name) return true;
  }
  return false;
}

}  // namespace

ShellController::ShellController(TfmMain& window, TrayProbe trayAvailable)
    : QObject(&window), window_(window), trayAvailable_(std::move(trayAvailable)) {
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) {
                     if (state != Qt::ApplicationActive) ApplicationDeactivated();
                   });
}

ShellController::~ShellController() {
  if (tray_) tray_->hide();
}

void ShellController::SetOptions(const Settings& settings) {
  options_ = settings;
  ApplyStayOnTop();
  ApplyCaption();
  ApplyGameControlsHidden();
  window_.help().SetHelpOnTaskbar(options_.kestrix.miShowHelpOnTaskbar);
  if (optionsWindow_) optionsWindow_->Refresh();
}

// The model keeps the options that runners and the tabs read: they go there through the
// same settings round trip that loading uses, so nothing else of the model changes.
void ShellController::ApplyToModel() {
  Settings current;
  window_.model().CollectSettings(window_.mouseOptions(), current);
  CopyOptions(options_, current);
  window_.model().ApplySettings(current, window_.mouseOptions());
  LogOptions log = window_.log().options();
  const LogOptions chosen = LogOptionsFromSettings(options_);
  log.logging = chosen.logging;
  log.autoOpen = chosen.autoOpen;
  log.stayOnTop = chosen.stayOnTop;
  log.rememberPosition = chosen.rememberPosition;
  window_.log().ApplyOptions(log);
}

void ShellController::OptionChanged(const OptionEntry& entry) {
  ApplyToModel();
  if (OptionIn(entry, {"miMinToTray"})) ApplyTray();
  if (std::string_view(entry.group) == "Располагать поверх всех окон...") ApplyStayOnTop();
  if (OptionIn(entry, {"miRenameSelf", "eRenameSelf"})) ApplyCaption();
  if (OptionIn(entry, {"cbHideUOSettings"})) ApplyGameControlsHidden();
  if (OptionIn(entry, {"miShowHelpOnTaskbar"})) {
    window_.help().SetHelpOnTaskbar(options_.kestrix.miShowHelpOnTaskbar);
  }
  if (optionsListener_) optionsListener_();
}

void ShellController::ToggleOptionsWindow() {
  if (!optionsWindow_) {
    optionsWindow_ = new OptionsWindow(
        &window_, options_, [this](const OptionEntry& entry) { OptionChanged(entry); },
        [this] { window_.miSaveOptionsClick(); });
    ApplyGameControlsHidden();
  } else if (optionsWindow_->isVisible()) {
    optionsWindow_->hide();
    return;
  }
  // What the model holds now (a script may have changed it) is what the window shows.
  window_.model().CollectSettings(window_.mouseOptions(), options_);
  optionsWindow_->Refresh();
  optionsWindow_->show();
  optionsWindow_->raise();
}

QString ShellController::IdleCaption() const {
  if (options_.kestrix.renameSelf) return FromCp1251(options_.kestrix.renameSelfTo);
  return TfmMain::kWindowHint;
}

void ShellController::ApplyCaption() {
  window_.setWindowTitle(IdleCaption());
  SetTrayTip(window_.windowTitle());
}

// ---------------------------------------------------------------------------------------
// The tray.

bool ShellController::TrayAvailable() const {
  return trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Where the desktop has no notification area, the window stays on the taskbar (a
// minimized start included), so that it can always be reached; the log says so once.
void ShellController::ApplyTray() {
  const bool on = options_.kestrix.minToTray;
  if (!on || !TrayAvailable()) {
    if (tray_) tray_->hide();
    if (on && !trayFallbackNoted_) {
      trayFallbackNoted_ = true;
      window_.log().WriteSystemLine(
          "The desktop has no notification area: Kestrix stays on the taskbar.");
    }
    return;
  }
  if (!tray_) {
    tray_ = new QSystemTrayIcon(ProgramIcon(), this);
    tray_->setObjectName("TrayIcon");
    auto* menu = new QMenu(&window_);
    menu->setObjectName("pmTray");
    QAction* restore = menu->addAction("Развернуть");
    restore->setObjectName("miTrayRestore");
    menu->addSeparator();
    QAction* exit = menu->addAction("Закрыть");
    exit->setObjectName("miTrayExit");
    QObject::connect(restore, &QAction::triggered, this, [this] { RestoreFromTray(); });
    QObject::connect(exit, &QAction::triggered, &window_, [this] { window_.close(); });
    tray_->setContextMenu(menu);
    QObject::connect(tray_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
                     });
  }
  SetTrayTip(window_.windowTitle());
  tray_->show();
}

void ShellController::SetTrayTip(const QString& tip) {
  if (tray_) tray_->setToolTip(tip.left(kTrayTipLimit));
}

void ShellController::WindowMinimized() {
  if (!tray_ || !tray_->isVisible()) return;
  // Hidden once the state change is over, so that the restore finds a plain window.
  QTimer::singleShot(0, &window_, [this] { window_.hide(); });
}

void ShellController::RestoreFromTray() {
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

// ---------------------------------------------------------------------------------------
// Stay on top.

bool ShellController::MainOnTop() const {
  return (options_.kestrix.sot & kMainOnTop) != 0;
}

void ShellController::AddFloatingWindow(QWidget* floating, std::function<bool()> stayOnTop) {
  floating_.push_back(Floating{floating, std::move(stayOnTop)});
  careInstalled_ = true;
}

// The main window's flag follows cbSOT; the care stays installed while any floating
// window exists.
void ShellController::ApplyStayOnTop() {
  const bool onTop = MainOnTop();
  if (window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
    // A shown window changes its flag in place, which the window manager is told of; a
    // window not made yet takes it when it is made.
    const Qt::WindowFlags flags = window_.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* native = window_.windowHandle(); native && window_.isVisible()) {
      window_.overrideWindowFlags(flags);
      native->setFlags(flags);
    } else {
      window_.setWindowFlags(flags);
    }
  }
  bool anyFloating = false;
  for (const Floating& f : floating_) anyFloating = anyFloating || f.window;
  careInstalled_ = onTop || anyFloating;
}

void ShellController::ApplicationDeactivated() {
  if (!careInstalled_) return;
  if (MainOnTop() && window_.isVisible()) window_.raise();
  for (const Floating& f : floating_) {
    if (f.window && f.window->isVisible() && f.stayOnTop()) f.window->raise();
  }
}

void ShellController::ApplyGameControlsHidden() {
  const bool hidden = options_.kestrix.hideUOSettings;
  if (optionsWindow_) optionsWindow_->SetGameControlsHidden(hidden);
  window_.charPanel().SetGameControlsHidden(hidden);
  // The game's groups and panel buttons of the other pages.
  for (const char* name :
       {"gbStartLoginUO", "gbGM", "sbSControl", "sbHouseControl", "sbAnimalControl"}) {
    for (QWidget* control : window_.findChildren<QWidget*>(name)) control->setVisible(!hidden);
  }
  for (QMenu* menu : window_.findChildren<QMenu*>("miUltimaOnline")) {
    menu->menuAction()->setVisible(!hidden);
  }
}

}  // namespace kestrix::ui
