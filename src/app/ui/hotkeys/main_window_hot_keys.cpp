// The main window's hot keys: the panel in the window, and the actions of the built-in
// hot keys whose commands the window has. The other built-in hot keys are set by the
// features that own their commands (hotkeys::HotKeyController::SetAction).
#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "app/assist/auto_move.h"
#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"
#include "base/message_catalog.h"
#include "window/binding.h"

namespace kestrix::ui {

namespace {

constexpr int kScriptNotCreated = 473;

window::WindowBinding BindingOf(platform::Desktop& desktop, platform::Hwnd window,
                                platform::ProcessRef process) {
  return window::WindowBinding{window, desktop.WindowProcessId(window), std::move(process)};
}

}  // namespace

void TfmMain::BuildHotKeyPanel() {
  hotKeys_ = std::make_unique<HotKeysPanel>(this, desktop_, *table_, model_.runOptions());
  hotKeys_->SetLog([this](const std::string& line) { LogHotKeyLine(line); });
  hotKeys_->macros = std::make_unique<hotkeys::MacroHotKeys>(
      desktop_, ProgramRecorder(), [this](const std::string& text) { LogError(text); });
  services_.setTargets.SetHotKeys(hotKeys_.get());
  if (auto* column = qobject_cast<QVBoxLayout*>(findChild<QWidget*>("tsScript")->layout())) {
    auto* row = new QHBoxLayout;
    row->addWidget(hotKeys_->enableBox());
    row->addWidget(hotKeys_->editButton());
    row->addStretch();
    column->addLayout(row);
  }
  if (auto* browse = hotKeys_->editWindow()->findChild<QToolButton*>("sbSoundFileSelect")) {
    connect(browse, &QToolButton::clicked, this, [this] {
      hotKeys_->SoundFileSelectClicked(
          [this](const std::string& start) { return AskSoundFile(start); });
    });
  }
  WireHotKeyActions();
  hotkeys::HotKeyController& hk = hotKeys_->controller();
  assist_->WireHotKeys(hk);
  hk.AddScript(0);
}

// A window whose settings did not reach the hot keys has the defaults.
void TfmMain::HotKeysAfterSettings() {
  if (!hotKeys_->controller().Loaded()) hotKeys_->controller().Load(HotKeySettings{});
}

void TfmMain::FreeHotKeyPanel() {
  if (!hotKeys_) return;
  if (services_.setTargets.HotKeys() == hotKeys_.get()) services_.setTargets.SetHotKeys(nullptr);
  hotKeys_.reset();
}

std::string TfmMain::AskSoundFile(const std::string& start) {
  if (fileDialogHook_) return fileDialogHook_("Sound").value_or("");
  QFileDialog dialog(this, QString(), FromCp1251(start), "Sound files (*.wav)");
  dialog.setDefaultSuffix("wav");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return ToCp1251(dialog.selectedFiles().first());
}

// The claim failures and the reports of missing runners: the selected script's log
// line, and the window's own log.
void TfmMain::LogHotKeyLine(const std::string& line) {
  if (TScanThread* runner = table_->At(SelectedNumber())) StepWriteLogLine(*runner, "", line);
  LogError(line);
}

void TfmMain::WireHotKeyActions() {
  using namespace hotkeys;
  HotKeyController& hk = hotKeys_->controller();
  hk.SetAction(kScr, [this] { HotKeyScr(); });
  hk.SetAction(kSScript, [this] { HotKeyStartScript(); });
  hk.SetAction(kPScript, [this] { HotKeyPauseScript(); });
  hk.SetAction(kStopAllScript, [this] { HotKeyStopAllScript(); });
  hk.SetAction(kPauseAllScript, [this] { HotKeyPauseAllScript(); });
  hk.SetAction(kStartAllScript, [this] { HotKeyStartAllScript(); });
  hk.SetAction(kRec, [this] { hotKeys_->macros->Record(); });
  hk.SetAction(kRecStop, [this] { hotKeys_->macros->Stop(); });
  hk.SetAction(kPlay, [this] { hotKeys_->macros->Play(); });
  hk.SetAction(kKestrixUO, [this] { HotKeyKestrixUO(); });
  hk.SetAction(kLockAllScriptToUO, [this] { HotKeyLockAllScriptToUO(); });
  hk.SetAction(kSetWorkWindow, [this] { HotKeySetWorkWindow(); });
  // The game client's options, the character panel and the client's typed text.
  const std::pair<int, int> clientOptions[] = {
      {kSNames, 1}, {kTransp, 2}, {kPathF, 3}, {kCrimAct, 4}, {kARun, 5}};
  for (auto [index, tag] : clientOptions) {
    hk.SetAction(index, [this, tag] { charPanel_->ToggleOption(tag); });
  }
  hk.SetAction(kCharParams, [this] { sbCharParams_->toggle(); });
  hk.SetAction(kClipboardConsoleText,
               [this] { CopyConsoleText(desktop_, runnerOptions().clientVersion); });
  hk.SetAction(kShowScriptProcessing, [this] {
    const bool on = !model_.runOptions().showScriptProcessing;
    model_.runOptions().showScriptProcessing = on;
    if (auto* option = findChild<QAction*>("miShowScriptProcessing")) option->setChecked(on);
  });
  hk.SetScriptActions(
      [this](int n) {
        if (!run_->HotKeyScriptList(n)) LogHotKeyLine(MessageCatalog::Text(kScriptNotCreated));
      },
      [this](int n) {
        if (!run_->HotKeyScriptListPause(n)) {
          LogHotKeyLine("System error: script " + std::to_string(n) + " not created.");
        }
      });
}

void TfmMain::HotKeyScr() {
  TScanThread* runner = table_->At(SelectedNumber());
  const platform::Hwnd work = runner ? runner->WorkWindow.load() : 0;
  window::ScreenshotResult result = window::TakeScreenshot(
      desktop_, hotKeys_->screenshot, work, Utf8ToCp1251(programFolder_), std::time(nullptr));
  if (result.status != window::ScreenshotStatus::Saved) {
    ShowErrorBox(window::ScreenshotFailureText(result.status));
  }
}

void TfmMain::HotKeyKestrixUO() {
  TScanThread* runner = table_->At(SelectedNumber());
  const platform::Hwnd script = runner ? runner->WorkWindow.load() : 0;
  // The desktop does not know this window; while it is active the foreground is ours.
  const platform::Hwnd program = isActiveWindow() ? desktop_.GetForegroundWindow() : 0;
  // The window the option group "Отображать параметры чара" chooses.
  const auto choice = static_cast<window::ClientWindowChoice>(
      std::clamp(shell_->options().kestrix.showCharParamsScript, 0, 2));
  const window::SwitchOutcome outcome =
      window::SwitchProgramAndClient(desktop_, program, choice, script, mainWorkWindow_);
  if (outcome == window::SwitchOutcome::ShowProgram) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
  }
}

void TfmMain::HotKeyLockAllScriptToUO() {
  window::WindowBinding mainWork = BindingOf(desktop_, mainWorkWindow_, mainWorkProcess_);
  const std::string failure = window::BindAllToWindowUnderCursor(*table_, mainWork);
  mainWorkWindow_ = mainWork.window;
  mainWorkProcess_ = mainWork.process;
  if (!failure.empty()) ShowErrorBox(failure);
}

void TfmMain::HotKeySetWorkWindow() {
  // A panel that waits for its window takes the pick and nothing else happens.
  if (assist_->PickForWaitingPanels()) return;
  window::WindowBinding mainWork = BindingOf(desktop_, mainWorkWindow_, mainWorkProcess_);
  if (!assist_->OnScriptPage()) {
    // The other pages bind MainWorkWindow and give the point to the page's panels.
    const window::PanelPick pick = window::PickPanelWindow(desktop_, mainWork);
    mainWorkWindow_ = mainWork.window;
    mainWorkProcess_ = mainWork.process;
    if (mainWorkWindow_) charPanel_->RefreshClientOptions(mainWorkWindow_);
    if (!pick.logText.empty()) LogHotKeyLine(pick.logText);
    if (auto point = assist::ParseMovePoint(pick.pointText)) assist_->PickOnPage(*point);
    return;
  }
  window::PickResult pick =
      window::PickPointAndWindow(*table_, SelectedNumber(), mainWork, window::PickOptions{});
  mainWorkWindow_ = mainWork.window;
  mainWorkProcess_ = mainWork.process;
  lWinList_->setText(FromCp1251(pick.title));
  sbWorkwindowHandle_->setText(FromCp1251(pick.handleText));
  // The client options shown are those of the window just bound.
  if (TScanThread* bound = table_->At(SelectedNumber()); bound && bound->WorkWindow) {
    charPanel_->RefreshClientOptions(bound->WorkWindow);
  }
  if (!pick.logText.empty()) LogHotKeyLine(pick.logText);
}

}  // namespace kestrix::ui
