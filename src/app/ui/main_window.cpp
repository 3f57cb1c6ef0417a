#include "app/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/ui/first_placement.h"
#include "app/ui/interface_call.h"
#include "app/ui/language_apply.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"
#include "app/variable_edit.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "client/game_client.h"
#include "engine/thread_priority.h"
#include "input/keyboard_layouts.h"

namespace kestrix::ui {

namespace {

constexpr int kScriptFileFilter = 306;  // messages of the catalogue
constexpr int kErrorOnExit = 307;

// A caption of printable characters (codes 32 to 126) of a random length.
QString RandomCaption(int shortest, int longest) {
  QRandomGenerator* random = QRandomGenerator::global();
  QString text;
  const int length = random->bounded(shortest, longest + 1);
  for (int i = 0; i < length; ++i) text += QChar(static_cast<char16_t>(random->bounded(32, 127)));
  return text;
}

}  // namespace

TfmMain::TfmMain(Setup setup)
    : desktop_(setup.desktop),
      services_(setup.services),
      settings_(setup.settings ? *setup.settings : defaultSettings_),
      features_(setup.features ? *setup.features : defaultFeatures_),
      boxHook_(std::move(setup.boxHook)),
      fileDialogHook_(std::move(setup.fileDialogHook)),
      trayAvailable_(std::move(setup.trayAvailable)),
      programFolder_(std::move(setup.programFolder)),
      defaultSettingsPath_(std::move(setup.settingsFile)) {
  setObjectName("fmMain");
  setAcceptDrops(true);
  startup_ = ParseCommandLine(setup.parameters);
  model_.runOptions().SetExecutablePath(std::move(setup.executablePath));
  FormCreate();
}

TfmMain::~TfmMain() {
  // A window destroyed without a close still ends its runners before its widgets go.
  mayStayOpen_ = false;
  if (!closed_) FormClose(true);
  // The panels' threads and timers end, and their widgets go, while the window and the
  // model they use are still whole.
  delete pageRules_;
  pageRules_ = nullptr;
  assist_.reset();
  SetSecondLayout(std::nullopt);
}

void TfmMain::FormCreate() {
  settingsLoaded_ = false;
  setWindowTitle(RandomCaption(5, 30));
  log_ = std::make_unique<LogController>(this, programFolder_);
  shell_ = new ShellController(*this, trayAvailable_);
  help_ = std::make_unique<HelpController>(
      this, [](const QUrl& page) { return QDesktopServices::openUrl(page); },
      [this](const std::string& caption, const std::string& text) {
        AskBox(BoxRequest{caption, text, false});
      });
  log_->SetWindowCreated([this](QWidget* created) {
    shell_->AddFloatingWindow(created, [this] { return log_->options().stayOnTop; });
  });
  BuildControls();
  BuildMenus();
  WireEditor();
  setMinimumSize(kMainWindowMinimum);
  PlaceAtFirstStart();
  features_.BuildHotKeys(*this);
  // say and the macro bar type in this layout for the whole run.
  SetSecondLayout(ChooseSecondLayout(desktop_));
  ApplyCommandLine();
  if (model_.ClientPath().empty()) ReadClientPathFromRegistry();
  if (settingsPath_.empty()) settingsPath_ = defaultSettingsPath_;
  if (settingsPath_.empty()) settingsPath_ = programFolder_ + "kestrix.ini";
  // Runners hold names in 1251, the folder among them.
  model_.runOptions().SetProgramFolder(Utf8ToCp1251(programFolder_));

  host_ = std::make_unique<QtRunnerHost>(this, *this);
  environment_ = std::make_unique<RunnerEnvironment>(
      services_.MakeEnvironment(desktop_, *host_, model_.runOptions()));
  table_ = std::make_unique<RunnerTable>(*environment_);
  run_ = std::make_unique<RunController>(model_, *table_, *editor_, *this,
                                         static_cast<RunWindow&>(*this));
  files_ = std::make_unique<ScriptFileController>(model_, *table_, *editor_,
                                                  static_cast<FileWindow&>(*this), programFolder_);

  // The form starts with one tab, "0", shown in the editor.
  AppendTabToRows(tabs_.NumberAt(0));
  TScanThread& first = CreateRunner(0);
  log_->AddPage(0);
  first.ShownInEditor = true;
  shownNumber_ = 0;
  BuildHotKeyPanel();

  HeadVariablesGrid();
  mainWorkWindow_ = desktop_.FindWindow(std::string(client::kWindowClass), std::nullopt);
  if (mainWorkWindow_ != 0) {
    mainWorkProcess_ =
        desktop_.OpenProcess(client::kAccessReadWrite, desktop_.WindowProcessId(mainWorkWindow_));
    BindToGameClient(first);
  }
  capturePreview_ = new CapturePreview(this);
  // The character panel reads the window the options choose: the shown script's, the top
  // client's or the main work window.
  CharPanelWindow::Hooks charPanel;
  charPanel.source = [this] {
    TScanThread& shown = table_->Create(shownNumber_);
    return ChooseClientSource(desktop_, shell_->options().kestrix.showCharParamsScript,
                              {shown.WorkWindow.load(), shown.WorkProcess()},
                              {MainWorkWindow(), mainWorkProcess_}, client::kAccessReadOnly);
  };
  charPanel.version = [this] { return runnerOptions().clientVersion.load(); };
  charPanel.setVersion = [this](int version) { runnerOptions().clientVersion = version; };
  charPanel.hex = [this] { return shell_->options().kestrix.showHex; };
  charPanel.insertIntoEditor = [this](const std::string& text) {
    auto* edit = qobject_cast<QPlainTextEdit*>(editor_->widget());
    if (!edit || edit->isReadOnly()) return;
    edit->insertPlainText(FromCp1251(text + (shell_->options().script.addSpace ? " " : "")));
  };
  charPanel.showError = [this](const std::string& text) { ShowErrorBox(text); };
  // The panel's variables are those the script page's grid shows.
  charPanel.variables = [this] {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < sgVar_->rowCount(); ++row) {
      const QTableWidgetItem* name = sgVar_->item(row, 0);
      const QTableWidgetItem* value = sgVar_->item(row, 1);
      if (name && value) rows.emplace_back(ToCp1251(name->text()), ToCp1251(value->text()));
    }
    return rows;
  };
  charPanel.editVariable = [this](const std::string& name, const std::string& value) {
    EditShownVariable(table_->Create(shownNumber_), name, value);
  };
  charPanel_ = new CharPanelWindow(this, desktop_, std::move(charPanel));
  if (mainWorkWindow_ != 0) charPanel_->RefreshClientOptions(mainWorkWindow_);
  try {
    settings_.LoadSettings(*this);
  } catch (const std::exception& error) {
    // What was read so far stays; the rest keeps its defaults.
    LogError(std::string("Settings: reading stopped: ") + error.what());
  }
  HotKeysAfterSettings();
  // The file (or, by default, the user's language) may have chosen another language.
  HeadVariablesGrid();
  setWindowTitle(shell_->IdleCaption());
  // Tab 0 starts with the template when nothing was loaded into it.
  if (!scriptTemplate_.empty() && editor_->Lines().empty() && first.FileName().empty()) {
    editor_->SetLines(scriptTemplate_);
  }
  if (model_.options().showScriptNamesOnTabs) tScriptDesc_->show();
  features_.OpenCharacterPanel(*this);
  LoadFilesToLoad();
  RunAtStartScripts();
  features_.LoadPlugins(*this);
  features_.SetUpTray(*this);
  shell_->ApplyTray();
  if (minimizedStart_ || model_.options().startMinimized) {
    setWindowState(Qt::WindowMinimized);
    minimizedStart_ = true;
  }
  tTabRefresh_->start();
  settingsLoaded_ = true;
  starting_ = false;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(programFolder_) / "Scripts", ignored);
}

void TfmMain::AfterCreate() {
  if (isVisible() && editor_->widget()->isEnabled()) editor_->widget()->setFocus();
  // The About box opens once for each new version; "Fl" records it only once shown.
  if (kVersionNumber > aboutShownVersion_) {
    features_.ShowAbout(*this);
    miAboutClick();
    if (help_->aboutBox() && help_->aboutBox()->isVisible()) aboutShownVersion_ = kVersionNumber;
  }
}

void TfmMain::ApplyCommandLine() {
  for (const std::string& error : startup_.errors) ShowErrorBox(error);
  if (startup_.clientPath) model_.SetClientPath(*startup_.clientPath);
  settingsPath_ = startup_.settingsPath;
  minimizedStart_ = startup_.minimizedStart;
}

// The installer records the game client's program; a failure leaves the field empty.
void TfmMain::ReadClientPathFromRegistry() {
  std::string_view key = client::kRegistryKey;
  if (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  std::optional<std::string> path = desktop_.RegistryRead(
      platform::RegistryRoot::LocalMachine, std::string(key), std::string(client::kExePathValue));
  if (path) model_.SetClientPath(*path);
}

void TfmMain::LoadFilesToLoad() {
  for (size_t k = 0; k < startup_.filesToLoad.size(); ++k) {
    if (tabs_.Count() <= static_cast<int>(k)) {
      AddTab(std::nullopt);
    } else {
      SelectTab(static_cast<int>(k));
    }
    LoadScriptFile(startup_.filesToLoad[k]);
  }
  if (shownNumber_ >= 0) LeaveTab(shownNumber_);
  if (TScanThread* runner = table_->At(shownNumber_)) runner->ShownInEditor = true;
  startup_.filesToLoad.clear();
}

const ScriptSlot& TfmMain::ShownSlot() const {
  static const ScriptSlot none;
  return shownNumber_ >= 0 ? model_.Slot(shownNumber_) : none;
}

void TfmMain::ChangeShownSlot(const std::function<void(ScriptSlot&)>& change) {
  if (shownNumber_ >= 0) model_.ChangeSlot(shownNumber_, change);
}

void TfmMain::FileNamed(int index) {
  UpdateDescription(index);
  const int number = NumberAt(index);
  if (TScanThread* runner = table_->At(number)) {
    features_.ScriptFileNamed(*this, number, runner->FileName());
    hotKeys_->controller().SetScriptFile(number, NameWithoutFolder(runner->FileName()));
  }
}

// There is no log file yet: errors the window handles go to the standard error.
void TfmMain::LogError(const std::string& text) const {
  std::cerr << "kestrix: " << Cp1251ToUtf8(text) << '\n';
  log_->WriteSystemLine(text);
}

void TfmMain::miSaveOptionsClick() {
  try {
    settings_.SaveSettings(*this);
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  if (shell_->optionsWindow() && shell_->optionsWindow()->isVisible()) {
    shell_->optionsWindow()->hide();
  }
}

void TfmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized()) shell_->WindowMinimized();
}

void TfmMain::ShowErrorBox(const std::string& text) {
  AskBox(BoxRequest{kErrorCaption, text, false});
}

bool TfmMain::AskSaveAsOrCancel(const std::string& text) {
  BoxRequest request{kErrorCaption, text, false};
  request.saveAsOrCancel = true;
  return AskBox(request) == QMessageBox::Save;
}

int TfmMain::AskBox(const BoxRequest& request) {
  if (boxHook_) {
    if (std::optional<int> answer = boxHook_(request)) return *answer;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (request.question) buttons = QMessageBox::Yes | QMessageBox::No;
  if (request.saveAsOrCancel) buttons = QMessageBox::Save | QMessageBox::Cancel;
  QMessageBox box(request.question ? QMessageBox::Question : QMessageBox::Critical,
                  FromCp1251(request.caption), FromCp1251(request.text), buttons, this);
  if (request.saveAsOrCancel) box.button(QMessageBox::Save)->setText("Save As...");
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec();
}

std::optional<std::string> TfmMain::AskFile(const std::string& title, bool save,
                                            const std::string& suggested) {
  if (fileDialogHook_) return fileDialogHook_(title);
  QString folder = QString::fromStdString(programFolder_ + "Scripts");
  // Save As starts from the script's own name, without a leading "Scripts\".
  std::string name = NativeScriptName(suggested);
  if (name.size() > 8 &&
      EqualsNoCase1251(std::string_view(name).substr(0, 8), NativeScriptName("Scripts\\"))) {
    name = name.substr(8);
  }
  if (IsAbsoluteName(name)) {
    folder = FromCp1251(name);
  } else if (!name.empty()) {
    folder += "/" + FromCp1251(name).replace('\\', '/');
  }
  const QString filter = CatalogText(kScriptFileFilter);
  const QString path = save ? QFileDialog::getSaveFileName(this, FromCp1251(title), folder, filter)
                            : QFileDialog::getOpenFileName(this, FromCp1251(title), folder, filter);
  if (path.isEmpty()) return std::nullopt;
  return ToCp1251(path);
}

void TfmMain::HeadVariablesGrid() {
  sgVar_->setHorizontalHeaderLabels({CatalogText(409), CatalogText(410)});
}

TScanThread& TfmMain::CreateRunner(int slot) {
  TScanThread& runner = table_->Create(slot);
  runner.StartPriority = ThreadPriorityForPosition(model_.ScriptPriority());
  // Tab 0 is there from the start, with the delay its field shows.
  const std::string delay = slot == 0 ? PauseText() : defaultLineDelay();
  runner.LineDelay.Set(delay);
  model_.ResetSlot(slot, delay);
  return runner;
}

std::string TfmMain::PauseText() {
  return shownNumber_ >= 0 ? model_.Slot(shownNumber_).lineDelay : defaultLineDelay();
}

void TfmMain::SetStartPressed(bool pressed) {
  RunButtons buttons = model_.Buttons();
  buttons.startPressed = pressed;
  model_.SetButtons(buttons);
}

void TfmMain::SetPauseEnabled(bool enabled) {
  RunButtons buttons = model_.Buttons();
  buttons.pauseEnabled = enabled;
  model_.SetButtons(buttons);
}

void TfmMain::SetPausePressed(bool pressed) {
  RunButtons buttons = model_.Buttons();
  buttons.pausePressed = pressed;
  model_.SetButtons(buttons);
}

// A resumed script goes on at the line that holds the caret.
int TfmMain::CaretLine() {
  return editor_->CaretLine();
}

int TfmMain::CurrentIndex() const {
  return tabs_.Selected();
}

void TfmMain::SaveBeforeRun(int number) {
  TScanThread* runner = table_->At(number);
  if (!runner || !model_.options().saveScriptsOnRun) return;
  if (!tabState(number).modified && !editor_->Modified()) return;
  if (runner->FileName().empty()) runner->SetFileName(AutosavedName(number));
  SaveScript(tabs_.Selected());
}

void TfmMain::ResetGauge() {
  gScript_->setValue(0);
}

void TfmMain::FocusEditor() {
  if (isVisible() && editor_->widget()->isVisible()) editor_->widget()->setFocus();
}

void TfmMain::LoadControlsFrom(TScanThread& runner) {
  const int slot = table_->SlotOf(runner);
  if (slot < 0) return;
  const std::string delay = runner.LineDelay.Get();
  const bool stepMode = runner.StepMode(), logCommands = runner.LogCommands;
  model_.ChangeSlot(slot, [&](ScriptSlot& s) {
    s.lineDelay = delay;
    s.stepMode = stepMode;
    s.logCommands = logCommands;
  });
}

// While the interface waits for a runner it keeps serving the runners' steps, but takes
// no user input, so that no second start or stop begins inside the first.
void TfmMain::ProcessEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent* event) {
  if (FilesDropped(event->mimeData()->urls())) event->acceptProposedAction();
}

// Only the first of several dropped files is loaded, into the selected tab.
bool TfmMain::FilesDropped(const QList<QUrl>& urls) {
  if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
  LoadScriptFile(ToCp1251(urls.first().toLocalFile()));
  return true;
}

void TfmMain::closeEvent(QCloseEvent* event) {
  if (FormClose(false)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Before anything is torn down, so that a user who stays finds the window as it was.
bool TfmMain::SaveScriptsOnExit() {
  if (!model_.options().saveScriptsOnExit) return true;
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    const bool edited = slot == shownNumber_ && editor_->Modified();
    if (!runner || !(tabState(slot).modified || edited)) continue;
    if (runner->FileName().empty()) runner->SetFileName(AutosavedName(slot));
    if (mayStayOpen_) {
      if (!files_->SaveForExit(TabIndexOf(slot))) return false;
    } else if (!SaveScript(TabIndexOf(slot))) {
      LogError("Script " + std::to_string(slot) + " not saved on exit");
    }
  }
  return true;
}

bool TfmMain::FormClose(bool withoutSaving) {
  if (closed_) return true;
  if (!SaveScriptsOnExit()) return false;
  closed_ = true;
  features_.FreeHotKeys(*this);
  features_.StopCharacterPanel(*this);
  tTabRefresh_->stop();
  TScanThread* shown = table_->At(shownNumber_);
  if (shown && editor_->Modified()) {
    shown->Control.StopRunning();
  }
  if (shownNumber_ >= 0) LeaveTab(shownNumber_);
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    if (TScanThread* runner = table_->At(slot)) runner->Control.RequestStop();
  }
  features_.CloseLogFile(*this);
  log_->CloseFile();
  mainWorkProcess_.reset();
  if (!withoutSaving) {
    try {
      settings_.WriteRecentFiles(*this);
      if (!model_.options().saveOnExit) {
        settings_.WriteScriptList(*this);
        settings_.WriteLanguage(*this);
      }
      settings_.WriteAboutShownVersion(*this, aboutShownVersion_);
      settings_.CloseFile(*this);
      if (model_.options().saveOnExit) settings_.SaveSettings(*this);
    } catch (const std::exception& error) {
      LogError(std::string("Settings not written on exit: ") + error.what());
      ShowErrorBox(MessageCatalog::Text(kErrorOnExit));
    }
  }
  editor_->SetEditable(false, true);
  features_.UnloadPlugins(*this);
  // Boxes and steps that runners are waiting in must not hold the shutdown.
  host_->CloseAllBoxes();
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) EndRunnerProcessingEvents(slot);
  // Once no runner can set a hot key any more; this unregisters every one.
  FreeHotKeyPanel();
  QCoreApplication::quit();
  return true;
}

// Ends a runner's thread while the interface keeps serving the steps it may be waiting
// in, then frees it.
void TfmMain::EndRunnerProcessingEvents(int slot) {
  TScanThread* runner = table_->At(slot);
  if (!runner) return;
  if (runner->EverStarted()) {
    runner->Control.RequestStop();
    runner->IsProcedureRunner = true;
    runner->SetFileName("");
    runner->Resume();
    while (!runner->Ended()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  table_->Remove(slot);
}

std::string TfmMain::AutosavedName(int number) const {
  return NativeScriptName("Scripts\\autosaved_" + std::to_string(number) + ".txt");
}

}  // namespace kestrix::ui
