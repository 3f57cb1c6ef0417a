#pragma once
// The program's state, without Qt: the options, the script slots, the default line
// delay, the client's path, the runners' priority, the recent files, the language and
// what the run buttons show. The main window binds its widgets to it and keeps no state
// of its own; kestrix-run starts its scripts from it. Every change is announced to the
// listeners, on the thread that made it (the interface thread in the window).
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/mouse_commands.h"
#include "engine/options.h"
#include "engine/runner_table.h"

namespace kestrix {

// The window's options that its menus and option pages set.
struct MainOptions {
  bool showRunningScripts = false;     // miShowRuningScript
  bool showTabButtons = false;         // miKnopusechki_onoff
  bool showUnsavedScripts = false;     // cbShowUnsavedScripts
  bool showScriptNamesOnTabs = false;  // cbShowScriptNamesOnTabs
  bool showScriptFileNames = false;    // miShowSFNames: file-name hints on the tabs
  bool showRunningOnTaskbar = false;   // miShowRuningScriptOnTaskbar
  bool saveScriptsOnRun = false;       // miSaveScriptsOnRun
  bool saveScriptsOnExit = false;      // miSaveScriptsOnExit
  bool saveOnExit = false;             // miSaveOnExit
  bool startMinimized = false;         // miStartMinimized
};

// One script slot as the interface shows it. The script's lines and file name are its
// runner's, since scripts change them on their own threads.
struct ScriptSlot {
  std::string lineDelay = "100";  // edPause while the slot is shown
  bool stepMode = false;          // cbDebug
  bool logCommands = false;       // cbLoggingCommands
  bool hotKeyMark = false;        // the slot answers the script hot keys
  bool modified = false;          // unsaved edits
  int caretX = 0;
  int caretY = 0;
  std::string winListLabel;
};

// What the run buttons of the shown script show.
struct RunButtons {
  bool startPressed = false;
  bool pauseEnabled = false;
  bool pausePressed = false;
  bool operator==(const RunButtons&) const = default;
};

enum class ModelChange {
  Options,
  DefaultLineDelay,
  ClientPath,
  ScriptPriority,
  RecentFiles,
  Language,
  Slot,  // the slot's number comes with it
  RunButtons,
};

class AppModel {
 public:
  static constexpr int kSlots = RunnerTable::kSlots;
  static constexpr int kDefaultPriority = 2;  // of the positions 0 to 3
  using Listener = std::function<void(ModelChange change, int slot)>;

  AppModel() = default;
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // Returns the token that Unsubscribe takes.
  int Subscribe(Listener listener);
  void Unsubscribe(int token);

  // The options that runners read. They hold the default line delay: the one place of it.
  RunnerOptions& runOptions() { return run_; }
  const RunnerOptions& runOptions() const { return run_; }
  std::string DefaultLineDelay() const { return run_.LineDelayText(); }
  void SetDefaultLineDelay(std::string delay);

  const MainOptions& options() const { return options_; }
  // Changes the options in one go, then announces them.
  void ChangeOptions(const std::function<void(MainOptions&)>& change);
  // For callers that set fields directly; OptionsChanged announces them.
  MainOptions& mutableOptions() { return options_; }
  void OptionsChanged() { Notify(ModelChange::Options, -1); }

  const std::string& ClientPath() const { return clientPath_; }  // eSUO, in 1251
  void SetClientPath(std::string path);

  // The position (0 to 3) of the priority that each runner created takes for its thread.
  int ScriptPriority() const { return scriptPriority_; }
  void SetScriptPriority(int position);

  const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
  void SetRecentFiles(std::vector<std::string> files);

  // The settings' "Language" number and the code it chose ("" for the built-in texts).
  int LanguageNumber() const { return languageNumber_; }
  const std::string& LanguageCode() const { return languageCode_; }
  void SetLanguage(int number, std::string code);

  const ScriptSlot& Slot(int slot) const { return slots_.at(static_cast<size_t>(slot)); }
  // Changes one slot, then announces it.
  void ChangeSlot(int slot, const std::function<void(ScriptSlot&)>& change);
  // A fresh slot with the given delay; a moved one takes the old one's state.
  void ResetSlot(int slot, std::string lineDelay);
  void MoveSlot(int from, int to);

  const RunButtons& Buttons() const { return buttons_; }
  void SetButtons(RunButtons buttons);

  // The settings file's values that the model holds, with the runner and mouse options
  // (the window's placement and the tabs are the window's to apply). Each group changed
  // is announced.
  void ApplySettings(const Settings& settings, MouseOptions& mouse);
  // The reverse, so that a save writes the values in use.
  void CollectSettings(const MouseOptions& mouse, Settings& settings) const;

  // A start of the slot's lines with the slot's delay and step mode.
  RunRequest StartRequest(int slot, std::vector<std::string> lines) const;

 private:
  void Notify(ModelChange change, int slot);

  RunnerOptions run_;
  MainOptions options_;
  std::string clientPath_;
  int scriptPriority_ = kDefaultPriority;
  std::vector<std::string> recentFiles_;
  int languageNumber_ = 99;
  std::string languageCode_;
  std::array<ScriptSlot, kSlots> slots_{};
  RunButtons buttons_;
  std::map<int, Listener> listeners_;
  int nextToken_ = 0;
};

}  // namespace kestrix
