#pragma once
// The steps of start-up and shutdown that belong to features built elsewhere (the
// settings file, hot keys, plug-ins, the tray, the character panel, the About box, the
// log file). The main window calls each at its place; every one does nothing until its
// feature is wired in.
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
};

}  // namespace kestrix::ui
