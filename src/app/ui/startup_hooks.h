#pragma once
// The steps of start-up and shutdown that belong to features built elsewhere (the
// settings file, hot keys, plug-ins, the tray, the character panel, the About box, the
// log file). The main window calls each at its place; every one does nothing until its
// feature is wired in.
#include <string>

namespace kestrix::ui {

class TfmMain;

class SettingsHooks {
 public:
  virtual ~SettingsHooks() = default;
  // Reads the settings file into the window; an exception ends the reading.
  virtual void LoadSettings(TfmMain&) {}
  // At shutdown, in this order, unless the exit is without saving.
  virtual void WriteRecentFiles(TfmMain&) {}
  virtual void WriteScriptList(TfmMain&) {}
  virtual void WriteLanguage(TfmMain&) {}
  virtual void WriteAboutShownVersion(TfmMain&, int) {}
  // Writes what the calls above collected to the file.
  virtual void CloseFile(TfmMain&) {}
  virtual void SaveSettings(TfmMain&) {}
  // The script template was changed by the user.
  virtual void WriteScriptTemplate(TfmMain&) {}
};

class FeatureHooks {
 public:
  virtual ~FeatureHooks() = default;
  virtual void BuildHotKeys(TfmMain&) {}
  virtual void FreeHotKeys(TfmMain&) {}
  virtual void OpenCharacterPanel(TfmMain&) {}
  virtual void StopCharacterPanel(TfmMain&) {}
  virtual void LoadPlugins(TfmMain&) {}
  virtual void UnloadPlugins(TfmMain&) {}
  virtual void SetUpTray(TfmMain&) {}
  virtual void ShowAbout(TfmMain&) {}
  virtual void CloseLogFile(TfmMain&) {}
  // The script tabs changed: the hot-key list and the log window's tab row follow.
  virtual void ScriptTabAdded(TfmMain&, int /*number*/) {}
  virtual void ScriptTabRemoved(TfmMain&, int /*number*/) {}
  virtual void ScriptTabRenumbered(TfmMain&, int /*from*/, int /*to*/) {}
  // A script got a file (empty: its file was cleared).
  virtual void ScriptFileNamed(TfmMain&, int /*number*/, const std::string& /*name*/) {}
  // The tray icon's tip: the running scripts, one a line.
  virtual void RunningScriptsTip(TfmMain&, const std::string& /*tip*/) {}
};

}  // namespace kestrix::ui
