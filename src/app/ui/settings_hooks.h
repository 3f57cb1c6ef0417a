#pragma once
// The settings file wired into the main window: read at start-up into the controls, the
// runner options and the remembered tabs; written at shutdown and on demand. Values of
// features the window does not have yet are kept as read and written back unchanged.
#include <functional>
#include <optional>
#include <string>

#include "app/settings.h"
#include "app/ui/startup_hooks.h"

namespace kestrix::ui {

class IniSettingsHooks : public SettingsHooks {
 public:
  // Receives the problems met while reading and writing, one line each in 1251.
  using LogSink = std::function<void(const std::string&)>;
  // Without a sink the lines go to standard error (the window has no log of its own yet).
  explicit IniSettingsHooks(LogSink log = {});

  void LoadSettings(TfmMain& window) override;
  void WriteRecentFiles(TfmMain& window) override;
  void WriteScriptList(TfmMain& window) override;
  void WriteLanguage(TfmMain& window) override;
  void WriteAboutShownVersion(TfmMain& window, int version) override;
  void CloseFile(TfmMain& window) override;
  void SaveSettings(TfmMain& window) override;
  void WriteScriptTemplate(TfmMain& window) override;

  // The settings as last read or collected from the window.
  const Settings& settings() const { return settings_; }

 private:
  void ApplyToWindow(TfmMain& window);
  void RestoreTabs(TfmMain& window);
  void CollectFromWindow(TfmMain& window);
  ScriptSettings ScriptListOf(TfmMain& window) const;
  TMyMemIniFile& ShutdownFile(TfmMain& window);
  void Log(const std::string& line) const;

  LogSink log_;
  Settings settings_;
  std::optional<TMyMemIniFile> shutdownFile_;
};

// The settings file as a path: a name given on the command line is 1251 text, the one in
// the program's folder a native path.
std::filesystem::path SettingsFilePath(const TfmMain& window);

}  // namespace kestrix::ui
