#pragma once
// The hot keys of the program, without Qt: the table, which hot keys are wanted (the
// check boxes of the built-in ones, the marks of the script list), enabling and
// disabling them with the claim that keeps two running copies of the program off one
// combination, all off and on, editing, the settings, and what each hot key runs.
//
// The actions are a registration point: a feature that owns a command sets the action
// of its built-in hot key with SetAction (the character panel, the clickers, the macro
// panel and auto-move set theirs when they are built); a hot key without an action does
// nothing when pressed. Everything here runs on one thread, the owner's.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hotkeys/hot_key_manager.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/settings.h"
#include "platform/desktop.h"

namespace kestrix::hotkeys {

// One row of the script hot-key list: a script tab other than the procedure file.
struct ScriptRow {
  int number = 0;
  std::string fileName;
};

// What the editing fields show for the selected hot key.
struct EditFields {
  int record = -1;
  std::optional<int> keyRow;  // the row of cbHKList, nothing for no selection
  uint8_t flags = 0;
  std::string soundFile;
  bool hold = false;
  bool holdEnabled = false;
  bool applyEnabled = false;
};

// An edit to apply: the key list's text, the modifier boxes, the sound file, Hold.
struct HotKeyEdit {
  std::string key;
  uint8_t flags = 0;
  std::string soundFile;
  bool hold = false;
};

// Results of assigning a script's hot key from a script (set hotkeystart/hotkeypause).
enum AssignResult : int { kAssigned = 0, kAssignedElsewhere = 1, kNotRegistered = 2 };

class HotKeyController {
 public:
  // changed: a record's mark, key or registration changed (record -1: all of them).
  // log: a line for the program's log.
  struct Listeners {
    std::function<void(int record)> changed;
    std::function<void(const std::string& line)> log;
  };

  HotKeyController(platform::Desktop& desktop, THotKeyManager::Poster post);
  ~HotKeyController();

  void SetListeners(Listeners listeners) { listeners_ = std::move(listeners); }
  // The command a built-in hot key runs; an empty one makes it do nothing. The one of
  // hkEnableAllHotKeys is set already: it switches all hot keys off or on.
  void SetAction(int builtIn, std::function<void()> action);
  // What the start and the pause hot key of script n run.
  void SetScriptActions(std::function<void(int script)> start,
                        std::function<void(int script)> pause);

  const HotKeyRecord& Record(int record) const { return table_.at(static_cast<size_t>(record)); }
  // The check box is on, or the list's mark is "X".
  bool Wanted(int record) const { return wanted_.at(static_cast<size_t>(record)); }
  // Registered with the manager and claimed.
  bool Active(int record) const;
  bool HotKeysOn() const { return hotKeysOn_; }  // cbEnableHK
  // miTransparentHotKeys, as the options window sets it.
  void SetTransparent(bool on) { manager_->SetTransparent(on); }
  std::string FormattedKey(int record) const;
  // "StopAllScript" for a built-in hot key, the script's file name for a script one.
  std::string Label(int record) const;

  // cbhk1Click: the user wants the hot key on or off. False when it could not be
  // enabled: the claim failed (logged) or the system refused the combination.
  bool SetWanted(int record, bool on);
  // cbEnableHKClick: all hot keys off (keeping what is wanted) or on again.
  void SetHotKeysOn(bool on);
  void ToggleHotKeysOn() { SetHotKeysOn(!hotKeysOn_); }  // HotKeyEnableAllHotKeys

  // The script list follows the tabs.
  void AddScript(int number);
  void RemoveScript(int number);
  void RenumberScript(int from, int to);
  void SetScriptFile(int number, std::string fileName);
  const std::vector<ScriptRow>& Rows() const { return rows_; }
  bool Hold(int script) const { return hold_.at(static_cast<size_t>(script)); }

  // Selecting a hot key for editing, and applying the edit (which leaves it enabled).
  EditFields Select(int record);
  void ClearSelection() { editing_ = -1; }
  int Editing() const { return editing_; }
  void Apply(const HotKeyEdit& edit);

  // set hotkeystart / set hotkeypause of script n: the key (a key name) enters its row
  // and is enabled.
  AssignResult AssignScriptKey(int script, bool pause, uint8_t flags, const std::string& key);

  // Section "Hotkeys". Loading assumes that the rows of the remembered tabs exist.
  void Load(const HotKeySettings& settings);
  void Collect(HotKeySettings& settings) const;
  bool Loaded() const { return loaded_; }

  THotKeyManager& manager() { return *manager_; }

 private:
  bool Enable(int record);
  void Disable(int record, bool keepEnabled);
  void Fired(int record);
  void Changed(int record);
  void Log(const std::string& line);
  const ScriptRow* RowOf(int script) const;
  void ApplyValue(int record, const HotKeyValue& value);
  HotKeyValue ValueOf(int record) const;

  platform::Desktop& desktop_;
  std::unique_ptr<THotKeyManager> manager_;
  std::array<HotKeyRecord, kRecordCount> table_ = DefaultTable();
  std::array<bool, kRecordCount> wanted_{};
  std::array<std::unique_ptr<platform::NamedLock>, kRecordCount> claims_{};
  std::array<bool, kScriptCount> hold_{};
  std::array<std::function<void()>, kBuiltInCount> actions_{};
  std::function<void(int)> startScript_, pauseScript_;
  std::vector<ScriptRow> rows_;
  bool hotKeysOn_ = true;
  bool loaded_ = false;
  int editing_ = -1;
  Listeners listeners_;
};

// The name of the claim of a combination, one per machine.
std::string ClaimName(const std::string& formattedKey);

}  // namespace kestrix::hotkeys
