#pragma once
// Run control of the main window: starting, stopping and pausing the shown script and
// all scripts, the hot keys and the tab buttons that do so, and the one place that sets
// the look of the run controls. It owns this slice of the window's behaviour; the run
// buttons' state is the model's, the widgets show it through the settings binding.
#include <cstdint>

#include "app/app_model.h"
#include "app/ui/command_line.h"
#include "app/ui/script_editor.h"
#include "engine/runner_table.h"

namespace kestrix::ui {

// What run control asks of the window: the tabs, the editor's focus, saving before a
// run, and the events it processes while it waits.
class RunWindow {
 public:
  virtual ~RunWindow() = default;
  virtual int SelectedNumber() const = 0;
  virtual int ShownNumber() const = 0;
  virtual int NumberAt(int index) const = 0;
  virtual int CurrentIndex() const = 0;
  virtual TScanThread& CreateRunner(int slot) = 0;
  virtual void SaveBeforeRun(int number) = 0;
  virtual void ResetGauge() = 0;
  virtual void FocusEditor() = 0;
  virtual void RepaintTabs() = 0;
};

class RunController {
 public:
  RunController(AppModel& model, RunnerTable& table, ScriptEditor& editor, RunView& view,
                RunWindow& window);

  void StartClicked();  // btStart, its new pressed state in the model
  void PauseClicked();  // sbPause, likewise
  void HotKeyStartScript();
  void HotKeyPauseScript();
  void HotKeyStartAllScript();
  void HotKeyStopAllScript();
  void HotKeyPauseAllScript();
  void PauseAllScripts();  // miPauseAllScript
  void RunAtStartScripts(const StartupOptions& startup);
  void TabStartClick(int index);
  void TabStopClick(int index);
  // The start and pause hot keys of script n (hotkeys/script_hot_key_runs.cpp); false
  // when slot n has no runner.
  bool HotKeyScriptList(int n);
  bool HotKeyScriptListPause(int n);
  void StopInBackground(TScanThread& runner);

  // The look of the run controls for the shown script's runner.
  void ApplyLook();
  // A runner's step: the shown script was started or stopped, or its pause pressed.
  void ShowStarted(TScanThread& runner);
  void ShowStopped(TScanThread& runner);
  void ShowPausePressed(TScanThread& runner);
  void ShowPauseReleased(TScanThread& runner);

  // Edits from now on are recognised when the shown script resumes.
  void MarkEditorUnchanged() { pauseChangeMark_ = editor_.ChangeCount(); }
  bool EditorChangedWhilePaused() const { return editor_.ChangeCount() != pauseChangeMark_; }

 private:
  // stopped: both buttons released, pause disabled, editor editable; running: start
  // pressed, editor disabled and read-only; paused: both pressed, editor editable, and
  // still read-only when a step-mode start paused it.
  void ShowLook(bool running, bool paused, bool readOnly);
  void StartInBackground(TScanThread& runner);
  bool Shown(int slot, const TScanThread& runner) const;

  AppModel& model_;
  RunnerTable& table_;
  ScriptEditor& editor_;
  RunView& view_;
  RunWindow& window_;
  bool pauseAllState_ = false;    // PauseAllState
  uint64_t pauseChangeMark_ = 0;  // the editor's change count when the shown script paused
};

}  // namespace kestrix::ui
