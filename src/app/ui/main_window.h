#pragma once
// The main window: the script tabs and the shared editor, the run controls of the
// selected script and of all scripts, the command line, start-up and shutdown. It owns
// the runner table and is the host of every runner.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/runner_services.h"
#include "app/tab_strip.h"
#include "app/ui/assist/assist_host.h"
#include "app/ui/assist_pages.h"
#include "app/ui/capture_preview.h"
#include "app/ui/client/char_panel_window.h"
#include "app/ui/command_line.h"
#include "app/ui/editor/plugin_sample_window.h"
#include "app/ui/editor/script_code_editor.h"
#include "app/ui/help/help_controller.h"
#include "app/ui/log/log_controller.h"
#include "app/ui/hotkeys/hot_keys_panel.h"
#include "app/ui/qt_host.h"
#include "app/ui/run_controller.h"
#include "app/ui/script_editor.h"
#include "app/ui/script_file_controller.h"
#include "app/ui/script_tab_bar.h"
#include "app/ui/settings_binding.h"
#include "app/ui/shell/page_size_rules.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/startup_hooks.h"
#include "app/ui/tab_name_hint.h"
#include "engine/options.h"
#include "engine/runner_table.h"

namespace kestrix::ui {

class LanguageMenu;

// A box the window asks the user; the answer is a QMessageBox::StandardButton.
struct BoxRequest {
  std::string caption;
  std::string text;
  bool question = false;        // Yes and No; else OK
  bool saveAsOrCancel = false;  // "Save As..." (QMessageBox::Save) and Cancel
};

// Per script, what the window keeps: the model's slot.
using TabState = ScriptSlot;

class TfmMain : public QMainWindow,
                public MainControls,
                public InterfaceSteps,
                private RunWindow,
                private FileWindow,
                private AssistHost {
 public:
  static constexpr int kVersionNumber = 23600;  // "2.36" without the point, times 100
  static constexpr const char* kErrorCaption = "Kestrix Error Message";
  static constexpr const char* kWindowHint = "Kestrix  v2.36.1";

  struct Setup {
    platform::Desktop& desktop;
    RunnerServices& services;
    // Native path of the program's folder, ending in a separator.
    std::string programFolder;
    // The command line's parameters in 1251, without the program's name.
    std::vector<std::string> parameters;
    SettingsHooks* settings = nullptr;
    FeatureHooks* features = nullptr;
    // Answers every box the window would show (tests); none: real boxes.
    std::function<std::optional<int>(const BoxRequest&)> boxHook;
    // Answers the file dialogs with a 1251 path, or nothing for Cancel (tests).
    std::function<std::optional<std::string>(const std::string& title)> fileDialogHook;
    // This program's own file in 1251, as exefilename reports it; empty when unknown.
    std::string executablePath;
    // Native path of the settings file when no /i names one; empty: "kestrix.ini" in the
    // program's folder.
    std::string settingsFile;
    // Whether the desktop has a notification area; none: the system's answer.
    std::function<bool()> trayAvailable;
  };

  explicit TfmMain(Setup setup);
  ~TfmMain() override;

  // Program entry's steps after the window exists: focus, the About box once per version.
  void AfterCreate();

  // Run control, which the run controller owns.
  RunController& runControl() { return *run_; }
  void btStartClick() { run_->StartClicked(); }
  void sbPauseClick() { run_->PauseClicked(); }
  void HotKeyStartScript() { run_->HotKeyStartScript(); }
  void HotKeyPauseScript() { run_->HotKeyPauseScript(); }
  void HotKeyStartAllScript() { run_->HotKeyStartAllScript(); }
  void HotKeyStopAllScript() { run_->HotKeyStopAllScript(); }
  void HotKeyPauseAllScript() { run_->HotKeyPauseAllScript(); }
  void miPauseAllScriptClick() { run_->PauseAllScripts(); }
  // The hot keys (hotkeys/main_window_hot_keys.cpp).
  HotKeysPanel& hotKeys() { return *hotKeys_; }
  // The General and Other pages and the assistant windows (main_window_assist.cpp).
  AssistPages& assist() { return *assist_; }
  CharPanelWindow& charPanel() { return *charPanel_; }
  QTabWidget& pages() { return *pcAll_; }
  // The window's size on the script page (the other pages have a compact size of their own).
  QSize ScriptPageSize() const;
  // Ctrl+B: the second window of the General tab.
  void PickSecondWindow() { assist_->PickSecondWindow(); }
  void HotKeyScr();
  void HotKeyKestrixUO();
  void HotKeyLockAllScriptToUO();
  void HotKeySetWorkWindow();
  // The client option boxes from the current script's work window, or MainWorkWindow when
  // that script has none.
  void RefreshClientOptionsOfWorkWindow();
  void RunAtStartScripts() { run_->RunAtStartScripts(startup_); }
  void TabStartClick(int index) { run_->TabStartClick(index); }
  void TabStopClick(int index) { run_->TabStopClick(index); }

  // Tabs and files.
  void bAddClick();
  bool AddTab(std::optional<int> number);
  void bRemoveClick();
  void RemoveTab(int index);
  bool RenumberTab(int index, int number);  // bTagRenameOkClick
  void miNewClick();
  void ClearScript(int index);
  // Script files, which the file controller owns.
  bool LoadScriptFile(const std::string& name) { return files_->Load(name); }
  void btLoadClick() { files_->LoadAsked(); }
  void miSaveClick() { files_->Save(CurrentIndex()); }
  bool SaveScript(int index) { return files_->Save(index); }
  void btSaveClick() { files_->SaveAs(CurrentIndex()); }
  bool SaveScriptAs(int index) { return files_->SaveAs(index); }
  void miProcOpenClick();
  void ShowProcedureTab();
  void miSaveScriptTemplateClick();
  void tTabRefreshTimer();
  void tHintTimerTimer() { tabHint_->Tick(); }
  TabNameHint& tabHint() { return *tabHint_; }

  bool FilesDropped(const QList<QUrl>& urls);

  // Shutdown; withoutSaving is the menu's Exit without saving. False when a script could
  // not be saved and the user chose to stay: the window stays open as it was.
  bool FormClose(bool withoutSaving = false);
  bool Closed() const { return closed_; }

  // State that the settings and other features read and set.
  RunnerTable& runners() { return *table_; }
  AppModel& model() { return model_; }
  RunnerOptions& runnerOptions() { return model_.runOptions(); }
  MainOptions& options() { return model_.mutableOptions(); }
  const TabState& tabState(int slot) const { return model_.Slot(slot); }
  const StartupOptions& startup() const { return startup_; }
  const std::string& settingsPath() const { return settingsPath_; }
  const std::string& programFolder() const { return programFolder_; }
  std::string clientPath() const { return model_.ClientPath(); }  // eSUO
  bool settingsLoaded() const { return settingsLoaded_; }
  bool minimizedStart() const { return minimizedStart_; }
  int aboutShownVersion() const { return aboutShownVersion_; }
  void setAboutShownVersion(int version) { aboutShownVersion_ = version; }
  const std::vector<std::string>& recentFiles() const { return model_.RecentFiles(); }
  std::vector<std::string>& scriptTemplate() { return scriptTemplate_; }
  std::string defaultLineDelay() const { return model_.DefaultLineDelay(); }  // eScriptDelayDef
  int SelectedNumber() const override;
  std::vector<int> TabNumbers() const;
  ScriptEditor& editor() { return *editor_; }
  ScriptCodeEditor& codeEditor() { return *editor_; }
  // The editor's looks from the settings, and back.
  void ApplyEditorSettings(const Settings& settings);
  void CollectEditorSettings(Settings& settings) const;
  // Shows or hides the sample plug-in window, made at its first use.
  void miPluginSampleClick();
  QtRunnerHost& host() { return *host_; }
  // What the settings file sets beside the options above.
  MouseOptions& mouseOptions() { return services_.mouse; }
  void SetPauseText(const std::string& text);  // edPause of the selected tab
  // tbScriptPriority: the position (0 to 3) that each runner created takes for its thread.
  int ScriptPriority() const { return model_.ScriptPriority(); }
  void SelectTabAt(int index) { SelectTab(index); }
  int SelectedIndex() const;

  // MainControls.
  std::vector<std::string> EditorLines() override { return editor_->Lines(); }
  std::string PauseText() override;
  bool StepByStep() override { return ShownSlot().stepMode; }
  bool LoggingCommands() override { return ShownSlot().logCommands; }
  int CaretLine() override;
  bool EditorChangedWhilePaused() override { return run_->EditorChangedWhilePaused(); }
  void SetStartPressed(bool pressed) override;
  void SetPauseEnabled(bool enabled) override;
  void SetPausePressed(bool pressed) override;
  void SetEditorEditable(bool editable) override { editor_->SetEditable(editable, !editable); }
  void ResetVariablesGrid() override { sgVar_->setRowCount(0); }
  void SetGaugeMaximum(int lines) override { gScript_->setMaximum(std::max(lines, 1)); }
  void LoadControlsFrom(TScanThread& runner) override;
  void ProcessEvents() override;

  // InterfaceSteps.
  void StepShowCurrentLine(TScanThread& runner) override;
  void StepShowWatch(TScanThread& runner) override;
  void StepShowWaitPanel(TScanThread& runner) override;
  void StepRefreshRunButtons(TScanThread& runner) override;
  void StepPressPause(TScanThread& runner) override;
  void StepReleasePause(TScanThread& runner) override;
  void StepShowStopped(TScanThread& runner) override;
  void StepShowStarted(TScanThread& runner) override;
  void StepWriteLogLine(TScanThread& runner, const std::string& commandWord,
                        const std::string& text) override;
  void StepShowTabHint(TScanThread& runner, const std::string& text) override;
  void StepBringToFront() override;
  std::function<void()> StepOpenMessageBox(const std::string& caption, const std::string& text,
                                           std::function<void()> closed) override;
  std::function<void()> StepOpenPrompt(const PromptRequest& request,
                                       std::function<void(PromptAnswer)> closed) override;
  std::vector<std::string> StepTabCaptions() override;
  void StepShowLoadedScript(TScanThread& caller, int number, const std::string& path,
                            const std::vector<std::string>& lines) override;
  void StepCloseMainWindow() override;
  // Loads, reloads or unloads the plug-ins of the program folder (main_window_plugins.cpp).
  void StepPluginCommand(PluginCommand command) override;
  bool CapturePreviewShown() const override { return capturePreview_->Shown(); }
  void StepShowCapturePreview(const platform::Image& image) override {
    capturePreview_->ShowImage(image);
  }
  CapturePreview& capturePreview() { return *capturePreview_; }
  // The window's behaviour on the desktop, the options window, the tray.
  ShellController& shell() { return *shell_; }
  void miOptionsClick() { shell_->ToggleOptionsWindow(); }
  // Saves all settings; the options window, when shown, is hidden.
  void miSaveOptionsClick();
  // The help window, the About box and the project page.
  HelpController& help() { return *help_; }
  void miScriptHelpClick() { help_->ToggleHelp(); }
  void miAboutClick() { help_->ToggleAbout(); }
  void miKestrixWikiClick() { help_->OpenProjectPage(); }
  // The log window, its pages and the log file.
  LogController& log() { return *log_; }
  void miLogWindowClick() { log_->Toggle(); }
  void StepClearLogPage(TScanThread& runner, LogPage page) override {
    log_->ClearPage(runner, page);
  }
  void StepClearAllLogPages() override { log_->ClearAllPages(); }
  void StepSaveLogPage(TScanThread& runner, LogPage page, const std::string& file) override;
  void StepOpenLogWindow(const LogBounds& bounds) override { log_->OpenForScript(bounds); }
  void StepCloseLogWindow() override { log_->Hide(); }
  void StepShowLoggingCommands(TScanThread& runner, bool on) override;

  // A box on the interface thread that waits for its answer.
  int AskBox(const BoxRequest& request);
  // The language menu, and the current language's texts put on the window's controls.
  LanguageMenu& languageMenu() { return *languageMenu_; }
  void ApplyLanguageTexts();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  // The model's slot of the script shown (the default slot before any is shown).
  const ScriptSlot& ShownSlot() const;
  void ChangeShownSlot(const std::function<void(ScriptSlot&)>& change);
  void BuildControls();
  void BuildMenus();
  void PlaceAtFirstStart();
  void ApplyCommandLine();
  void ReadClientPathFromRegistry();
  void LoadFilesToLoad();
  // FileWindow.
  void ShowErrorBox(const std::string& text) override;
  bool AskSaveAsOrCancel(const std::string& text) override;
  // The modified scripts saved as the shutdown begins; false when the user stays.
  bool SaveScriptsOnExit();
  bool Starting() const override { return starting_; }
  void FileNamed(int index) override;
  void LogError(const std::string& text) const;
  void FillVariablesGrid(TScanThread& runner);
  void HeadVariablesGrid();  // in the interface language
  void SetGridRow(int row, const std::string& name, const std::string& value);
  // RunWindow.
  TScanThread& CreateRunner(int slot) override;
  int ShownNumber() const override { return shownNumber_; }
  int CurrentIndex() const override;
  void SaveBeforeRun(int number) override;
  void ResetGauge() override;
  void FocusEditor() override;
  void EndRunnerProcessingEvents(int slot);
  void SelectTab(int index);
  void AppendTabToRows(int number);
  void OnTabChanged(int index);
  void LeaveTab(int number);
  void ShowTab(int number);
  void mmScriptOnChange();
  void UpdateDescription(int index);
  void RepaintTabs() override;
  QString RunningCaption() const;
  std::string RunningTip() const;
  int TabIndexOf(int number) const;
  int NumberAt(int index) const override;
  std::optional<std::string> AskFile(const std::string& title, bool save,
                                     const std::string& suggested) override;
  std::string AutosavedName(int number) const;
  void BuildHotKeyPanel();
  void FreeHotKeyPanel();
  void HotKeysAfterSettings();
  void WireHotKeyActions();
  void LogHotKeyLine(const std::string& line);
  // The pages and their wiring (main_window_assist.cpp).
  void BuildPages(QWidget* scriptPage);
  void CtrlAPressed();
  // AssistHost.
  platform::Desktop& desktop() override { return desktop_; }
  platform::Hwnd MainWorkWindow() override;
  platform::Hwnd SecondWindow() override { return assist_->secondWindow(); }
  platform::Hwnd CurrentScriptWindow() override;
  void ShowError(const std::string& text) override { ShowErrorBox(text); }
  void BindMainWorkWindow(platform::Hwnd window, platform::ProcessRef process) override;
  uint64_t LastMessageAddress() override;
  std::string AskSoundFile(const std::string& start);

  platform::Desktop& desktop_;
  RunnerServices& services_;
  SettingsHooks defaultSettings_;
  FeatureHooks defaultFeatures_;
  SettingsHooks& settings_;
  FeatureHooks& features_;
  std::function<std::optional<int>(const BoxRequest&)> boxHook_;
  std::function<std::optional<std::string>(const std::string&)> fileDialogHook_;
  std::function<bool()> trayAvailable_;

  AppModel model_;
  TabStrip tabs_;  // the tab rows draw it
  std::unique_ptr<QtRunnerHost> host_;
  std::unique_ptr<RunnerEnvironment> environment_;
  std::unique_ptr<RunnerTable> table_;
  StartupOptions startup_;
  std::string programFolder_;
  std::string settingsPath_;
  std::string defaultSettingsPath_;
  bool settingsLoaded_ = false;
  bool minimizedStart_ = false;
  bool starting_ = true;
  bool closed_ = false;
  bool mayStayOpen_ = true;  // a window being destroyed closes whatever fails
  int aboutShownVersion_ = 0;
  platform::Hwnd mainWorkWindow_ = 0;  // MainWorkWindow
  platform::ProcessRef mainWorkProcess_;
  std::vector<std::string> scriptTemplate_;
  int shownNumber_ = -1;  // the script in the editor
  std::array<bool, RunnerTable::kSlots> cachedPaused_{};
  std::array<bool, RunnerTable::kSlots> cachedRunning_{};
  std::vector<std::function<void()>> openBoxClosers_;

  std::unique_ptr<ScriptCodeEditor> editor_;
  void WireEditor();
  PluginSampleWindow* pluginSample_ = nullptr;
  QToolButton* btStart_ = nullptr;
  QToolButton* sbPause_ = nullptr;
  QCheckBox* cbDebug_ = nullptr;
  QCheckBox* cbLoggingCommands_ = nullptr;
  QLineEdit* edPause_ = nullptr;
  QProgressBar* gScript_ = nullptr;
  QLabel* pPos_ = nullptr;
  QLabel* lWinList_ = nullptr;
  QLabel* sbWorkwindowHandle_ = nullptr;
  QWidget* pRestWait_ = nullptr;
  QLabel* lRestWait_ = nullptr;
  QTableWidget* sgVar_ = nullptr;
  ScriptTabBar* tScript_ = nullptr;
  ScriptTabBar* tScriptDesc_ = nullptr;
  QPushButton* bAdd_ = nullptr;
  QPushButton* bRemove_ = nullptr;
  QWidget* pTabRename_ = nullptr;
  QLabel* lTabRename_ = nullptr;
  QSpinBox* seTagRename_ = nullptr;
  QMenu* miReOpen_ = nullptr;
  QMenu* mnTab_ = nullptr;
  LanguageMenu* languageMenu_ = nullptr;  // owned by the menu bar
  QTimer* tTabRefresh_ = nullptr;
  TabNameHint* tabHint_ = nullptr;
  CapturePreview* capturePreview_ = nullptr;
  QToolButton* SpeedButton3_ = nullptr;  // "F": shows and hides the capture preview
  QToolButton* miLogWindow_ = nullptr;   // "log": shows and hides the log window
  std::unique_ptr<LogController> log_;
  ShellController* shell_ = nullptr;
  std::unique_ptr<HelpController> help_;
  QTabWidget* pcAll_ = nullptr;
  std::unique_ptr<AssistPages> assist_;
  PageSizeRules* pageRules_ = nullptr;
  CharPanelWindow* charPanel_ = nullptr;
  QToolButton* sbCharParams_ = nullptr;  // "Char Parameters": shows and hides charPanel_
  int tabMenuIndex_ = -1;  // the tab under the mouse at the last release on the tab row
  std::unique_ptr<SettingsBinding> binding_;
  std::unique_ptr<RunController> run_;
  std::unique_ptr<ScriptFileController> files_;
  std::unique_ptr<HotKeysPanel> hotKeys_;
};

}  // namespace kestrix::ui
