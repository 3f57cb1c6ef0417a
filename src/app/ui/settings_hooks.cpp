/*
 * Carries the settings between the file and the main window. At start-up the file is read into
 * settings_ and spread over the window's parts, ending with the tabs and what depends on them. At
 * shutdown single sections are written into one shared file object, which CloseFile puts on disk;
 * SaveSettings instead collects everything from the window and saves it at once. Since settings_
 * is only overwritten field by field, values the window does not supply survive from reading to
 * writing.
 */
#include "app/ui/settings_hooks.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "app/char_panel.h"
#include "app/options_table.h"
#include "app/settings_apply.h"
#include "app/ui/language_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

constexpr int kRememberMainWindow = 4;  // bit of SaveWinPosition

// Turns a failed or refused write into an exception naming the file; other outcomes pass.
void CheckWritten(IniWriteOutcome outcome, const std::filesystem::path& path) {
  if (outcome == IniWriteOutcome::Failed || outcome == IniWriteOutcome::Refused) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

// A path given at start-up wins over the window's own and is converted from 1251 to UTF-8 first.
std::filesystem::path SettingsFilePath(const TfmMain& window) {
  if (!window.startup().settingsPath.empty()) {
    return std::filesystem::path(Cp1251ToUtf8(window.startup().settingsPath));
  }
  return std::filesystem::path(window.settingsPath());
}

IniSettingsHooks::IniSettingsHooks(LogSink log) : log_(std::move(log)) {}

void IniSettingsHooks::Log(const std::string& line) const {
  if (log_) {
    log_(line);
  } else {
    std::cerr << "kestrix: " << Cp1251ToUtf8(line) << '\n';
  }
}

// A malformed value keeps its default and is reported; reading goes on.
void IniSettingsHooks::LoadSettings(TfmMain& window) {
  const std::filesystem::path path = SettingsFilePath(window);
  SettingsFile file = LoadSettingsFile(path);
  // An unreadable file does not stop the start: the problem is logged and whatever settings came
  // back are applied.
  if (file.state == IniFileState::Unreadable) {
    Log("Settings: cannot read " + Utf8ToCp1251(path.string()) +
        "; the defaults are used and the file is left as it is.");
  }
  for (const SettingsProblem& problem : file.problems) Log(problem.Describe());
  settings_ = std::move(file.settings);
  // Names written by older versions may separate folders with "\\".
  for (std::string& name : settings_.recentFiles) name = NativeScriptName(name);
  ApplyToWindow(window);
}

// Order matters here: options are set before the parts that share them are bound, and the tabs are
// restored before their hot keys are loaded.
void IniSettingsHooks::ApplyToWindow(TfmMain& window) {
  const KestrixSettings& k = settings_.kestrix;
  window.model().ApplySettings(settings_, window.mouseOptions());
  window.capturePreview().SetPlacement(k.findImagePos);
  window.log().ApplyOptions(LogOptionsFromSettings(settings_));
  window.shell().SetOptions(settings_);
  window.languageMenu().ChooseAtStart(k.language, UserLocaleName());
  // The position is restored only if its bit is set: 6 & 4 is 4, so 6 restores it, while 3 & 4 is
  // 0 and does not. A negative coordinate leaves the window where it is.
  if ((k.saveWinPosition & kRememberMainWindow) != 0 && k.top >= 0 && k.left >= 0) {
    window.move(k.left, k.top);
  }
  if (k.scriptWidth > 0 && k.scriptHeight > 0) window.resize(k.scriptWidth, k.scriptHeight);
  window.setAboutShownVersion(k.fl);
  window.scriptTemplate() = settings_.scriptTemplate;
  window.ApplyEditorSettings(settings_);
  window.assist().Load(settings_);
  window.charPanel().SetShowStatBits(k.showStat);
  // A form type of no layout keeps the one shown.
  if (PartsOfForm(k.typeCharParamsForm)) window.charPanel().SetFormType(k.typeCharParamsForm);
  window.assist().BindSharedOptions(window.shell().options());
  // The options window shares some options with controls elsewhere, which follow it.
  window.shell().SetOptionsListener([&window] {
    window.assist().SyncSharedOptions();
    window.hotKeys().controller().SetTransparent(
        window.shell().options().hotkeys.transparentHotKeys);
  });
  const std::filesystem::path path = SettingsFilePath(window);
  // Both callbacks hold their own copy of the path, as they are called after this function has
  // returned, and open the file afresh each time.
  window.assist().SetMacroFile(
      [path](int count) { return LoadMacroButtons(TMyMemIniFile(path), count); },
      [path](const std::vector<MacroButton>& buttons) {
        TMyMemIniFile ini(path);
        SaveMacroButtons(buttons, ini);
        ini.UpdateFile();
      });
  RestoreTabs(window);
  // The script hot keys need the rows of the tabs restored above.
  window.hotKeys().controller().Load(settings_.hotkeys);
  ApplyScreenshotSettings(window.hotKeys(), settings_.screenSaver);
  // The default delay fills the field only if restoring the tabs left it empty.
  if (window.PauseText().empty()) window.SetPauseText(settings_.script.scriptDelayDef);
}

// Tab 0 is there already; the others are added in number order, the procedure file
// last. Loading them does not touch the recent files while the window starts.
void IniSettingsHooks::RestoreTabs(TfmMain& window) {
  std::vector<RememberedScript> scripts = settings_.script.scripts;
  // Sorting also puts script 0 first, so it is loaded while its tab is still the selected one.
  std::sort(
      scripts.begin(), scripts.end(),
      [](const RememberedScript& a, const RememberedScript& b) { return a.number < b.number; });
  for (const RememberedScript& script : scripts) {
    if (script.fileName.empty()) continue;
    if (script.number == 99) {
      window.ShowProcedureTab();
    } else if (script.number != 0 && !window.AddTab(script.number)) {
      // A refused number must be skipped together with its file, which would otherwise be loaded
      // into the tab selected before it.
      continue;
    }
    // Both calls work on the selected tab; AddTab and ShowProcedureTab have just selected the
    // right one.
    window.LoadScriptFile(script.fileName);
    window.SetPauseText(script.lineDelay);
  }
  // This is a position, not a script number: with 3 tabs 0 to 2 are accepted, and anything else
  // leaves the selection as the loop left it.
  const int current = settings_.script.currentScript;
  if (current >= 0 && current < static_cast<int>(window.TabNumbers().size())) {
    window.SelectTabAt(current);
  }
}

// Starts from a copy of the stored script settings, so that fields other than the list and the
// current tab are kept. Tabs without a file are left out, as there would be nothing to load for
// them.
ScriptSettings IniSettingsHooks::ScriptListOf(TfmMain& window) const {
  ScriptSettings script = settings_.script;
  script.currentScript = window.SelectedIndex();
  script.scripts.clear();
  std::vector<int> numbers = window.TabNumbers();
  std::sort(numbers.begin(), numbers.end());
  const int selected = window.SelectedNumber();
  for (int number : numbers) {
    TScanThread* runner = window.runners().At(number);
    if (!runner || runner->FileName().empty()) continue;
    // The selected tab's delay is the one in its field.
    script.scripts.push_back(
        RememberedScript{number, runner->FileName(),
                         number == selected ? window.PauseText() : runner->LineDelay.Get()});
  }
  return script;
}

// The file is opened at the first shutdown write and shared by the later ones, so their changes
// gather in one object until CloseFile.
TMyMemIniFile& IniSettingsHooks::ShutdownFile(TfmMain& window) {
  if (!shutdownFile_) shutdownFile_.emplace(SettingsFilePath(window));
  return *shutdownFile_;
}

// Like the other shutdown writers, updates settings_ and the shared file object; CloseFile brings
// the change to disk.
void IniSettingsHooks::WriteRecentFiles(TfmMain& window) {
  settings_.recentFiles = window.recentFiles();
  kestrix::WriteRecentFiles(settings_.recentFiles, ShutdownFile(window));
}

void IniSettingsHooks::WriteScriptList(TfmMain& window) {
  settings_.script = ScriptListOf(window);
  window.CollectEditorSettings(settings_);
  window.assist().Collect(settings_);
  kestrix::WriteScriptList(settings_.script, ShutdownFile(window));
}

// The checked item of the language menu, as the model keeps it.
void IniSettingsHooks::WriteLanguage(TfmMain& window) {
  settings_.kestrix.language = window.model().LanguageNumber();
  kestrix::WriteLanguage(settings_.kestrix.language, ShutdownFile(window));
}

void IniSettingsHooks::WriteAboutShownVersion(TfmMain& window, int version) {
  settings_.kestrix.fl = version;
  kestrix::WriteAboutShownVersion(version, ShutdownFile(window));
}

// Does nothing if no section was written. The object is dropped before the outcome is checked, so
// that even when CheckWritten throws, the next write opens the file anew.
void IniSettingsHooks::CloseFile(TfmMain& window) {
  if (!shutdownFile_) return;
  const IniWriteOutcome outcome = shutdownFile_->UpdateFile();
  shutdownFile_.reset();
  CheckWritten(outcome, SettingsFilePath(window));
}

void IniSettingsHooks::SaveSettings(TfmMain& window) {
  // Before the settings are loaded the window holds only its initial values, and saving them would
  // overwrite the user's file.
  if (!window.settingsLoaded()) {
    window.AskBox(BoxRequest{TfmMain::kErrorCaption, MessageCatalog::Text(309), false});
    return;
  }
  CollectFromWindow(window);
  const std::filesystem::path path = SettingsFilePath(window);
  CheckWritten(SaveSettingsFile(path, settings_), path);
}

// Fills settings_ from the window's parts, the reverse of ApplyToWindow; a setting applied there
// but not collected here is written back as it was read.
void IniSettingsHooks::CollectFromWindow(TfmMain& window) {
  CopyOptions(window.shell().options(), settings_);
  window.model().CollectSettings(window.mouseOptions(), settings_);
  KestrixSettings& k = settings_.kestrix;
  k.top = window.y();
  k.left = window.x();
  k.scriptHeight = window.ScriptPageSize().height();
  k.scriptWidth = window.ScriptPageSize().width();
  k.fl = window.aboutShownVersion();
  k.findImagePos = window.capturePreview().Placement();
  CollectLogOptions(window.log().options(), settings_);
  k.logPos = window.log().PlacementText();
  k.showStat = window.charPanel().ShowStatBits();
  k.typeCharParamsForm = window.charPanel().FormType();
  settings_.script = ScriptListOf(window);
  window.CollectEditorSettings(settings_);
  window.assist().Collect(settings_);
  window.hotKeys().controller().Collect(settings_.hotkeys);
  settings_.scriptTemplate = window.scriptTemplate();
  settings_.recentFiles = window.recentFiles();
}

// Writes the template at once through a file object of its own, apart from the shutdown one. A
// failure is only logged here, where SaveSettings and CloseFile throw.
void IniSettingsHooks::WriteScriptTemplate(TfmMain& window) {
  settings_.scriptTemplate = window.scriptTemplate();
  const std::filesystem::path path = SettingsFilePath(window);
  TMyMemIniFile ini(path);
  kestrix::WriteScriptTemplate(settings_.scriptTemplate, ini);
  const IniWriteOutcome outcome = ini.UpdateFile();
  if (outcome == IniWriteOutcome::Failed || outcome == IniWriteOutcome::Refused) {
    Log("Settings: the script template could not be written to " + Utf8ToCp1251(path.string()));
  }
}

}  // namespace kestrix::ui
