// Starting, stopping and pausing the selected script and all scripts, and the look of
// the run controls that goes with each state.
#include "app/ui/run_controller.h"

namespace kestrix::ui {

RunController::RunController(AppModel& model, RunnerTable& table, ScriptEditor& editor,
                             RunView& view, RunWindow& window)
    : model_(model), table_(table), editor_(editor), view_(view), window_(window) {}

// The editor can be changed when nothing runs or the run is paused. readOnly adds the read-only
// state on top: a running, paused script with readOnly set gives SetEditable(true, true).
void RunController::ShowLook(bool running, bool paused, bool readOnly) {
  model_.SetButtons(RunButtons{running, running, running && paused});
  const bool enabled = paused || !running;
  editor_.SetEditable(enabled, readOnly || (running && !paused));
}

// Takes the look from the shown script's runner as it is now. A slot without a runner counts as
// stopped.
void RunController::ApplyLook() {
  TScanThread* runner = table_.At(window_.ShownNumber());
  const bool running = runner && runner->Running();
  ShowLook(running, running && runner->Paused(), false);
}

// Expects the start button to be in its new state already: pressed means start, released means
// stop. Callers other than the button itself must therefore set it through the view first.
void RunController::StartClicked() {
  const int number = window_.SelectedNumber();
  if (!model_.Buttons().startPressed) {
    // The lock is held until this branch returns, so it covers the stop and the round of events
    // after it.
    std::lock_guard lock(table_.StartStopLock());
    view_.SetPauseEnabled(false);
    editor_.SetEditable(true, false);
    if (TScanThread* runner = table_.At(number)) StopRunner(*runner, view_);
    view_.ProcessEvents();
    window_.FocusEditor();
    return;
  }
  // CreateRunner has to put the runner into the table, because the next line uses the entry
  // without a check.
  if (!table_.At(number)) window_.CreateRunner(number);
  TScanThread& runner = *table_.At(number);
  window_.SaveBeforeRun(number);
  const bool started =
      StartRunner(table_, number, model_.StartRequest(number, editor_.Lines()), view_);
  window_.ResetGauge();
  if (!started) {
    // The button was pressed before the start was tried, so after a failure the controls are set
    // back from the runner's real state.
    ApplyLook();
    return;
  }
  const bool edited = editor_.Modified();
  // The editor's flag is read before MarkEditorUnchanged below. With |= a slot already marked as
  // modified stays so, even if the editor has no new edits.
  model_.ChangeSlot(number, [&](ScriptSlot& s) { s.modified |= edited; });
  // A paused run that was stopped first showed itself stopped meanwhile; a step-mode
  // start is paused at once but stays read-only.
  ShowLook(true, runner.Paused(), true);
  MarkEditorUnchanged();
}

// As with StartClicked, the button already shows the wanted state: pressed pauses, released
// resumes.
void RunController::PauseClicked() {
  TScanThread* runner = table_.At(window_.SelectedNumber());
  if (!runner) return;
  const bool pressed = model_.Buttons().pausePressed;
  if (pressed) {
    PauseRunner(*runner);
    window_.FocusEditor();
  } else {
    const ScriptSlot& slot = model_.Slot(window_.ShownNumber());
    ResumeRequest request{slot.lineDelay, slot.stepMode, editor_.CaretLine(), {}};
    // The lines are sent along only if they were edited during the pause. Otherwise editedLines
    // stays empty.
    if (EditorChangedWhilePaused()) request.editedLines = editor_.Lines();
    ReleasePauseRunner(*runner, std::move(request), view_);
  }
  // Edits from now on are recognised on resume; the unsaved mark stays.
  MarkEditorUnchanged();
  // The buttons are read again instead of using `pressed`, so the editor follows their state after
  // the pause or resume call.
  const bool nowPressed = model_.Buttons().pausePressed;
  editor_.SetEditable(nowPressed || !model_.Buttons().startPressed, !nowPressed);
}

void RunController::HotKeyStartScript() {
  // A hot key does not toggle the button as a click does, so it is flipped here before the click
  // handler reads it.
  view_.SetStartPressed(!model_.Buttons().startPressed);
  StartClicked();
}

void RunController::HotKeyPauseScript() {
  if (!model_.Buttons().pauseEnabled) return;
  view_.SetPausePressed(!model_.Buttons().pausePressed);
  PauseClicked();
}

bool RunController::Shown(int slot, const TScanThread& runner) const {
  return runner.ShownInEditor && slot == window_.ShownNumber();
}

// A runner that already has a work window keeps it. Resume comes last, so that the runner wakes
// with the old error cleared and the start already requested.
void RunController::StartInBackground(TScanThread& runner) {
  if (runner.WorkWindow == 0) BindToGameClient(runner);
  runner.ClearEndedWithError();
  runner.Control.Start();
  runner.Resume();
}

void RunController::StopInBackground(TScanThread& runner) {
  if (runner.Control.Stop()) runner.Resume();
}

void RunController::HotKeyStartAllScript() {
  // Every script first comes to rest, so that each starts afresh.
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!runner || !runner->EverStarted()) continue;
    // The count is taken before the stop is requested. Read later, it could already include the
    // suspension that is to be awaited.
    const uint64_t entered = runner->suspension().WaitsEntered();
    const SuspendPoint where = runner->suspension().Where();
    // Runners that are executing, paused or in a prompt are told to stop. One suspended elsewhere
    // without a pause is left as it is.
    if (where == SuspendPoint::None || runner->Paused() || where == SuspendPoint::Prompt) {
      runner->Control.RequestStop();
      runner->Control.ReleasePause();
      runner->Resume();
      // Events are served during the wait because the runner may itself be waiting for a step on
      // this thread. The last check lets the wait end if the runner has ended.
      runner->suspension().AwaitSuspension(
          entered, [this] { view_.ProcessEvents(); }, [runner] { return !runner->Ended(); });
    }
  }
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!runner) continue;
    if (Shown(slot, *runner)) {
      // The first loop may have left a stop request on this runner, so it is withdrawn before the
      // ordinary start.
      runner->Control.CancelStop();
      runner->Control.ReleasePause();
      view_.SetStartPressed(true);
      StartClicked();
    } else {
      StartInBackground(*runner);
    }
  }
}

void RunController::HotKeyStopAllScript() {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!runner) continue;
    if (Shown(slot, *runner)) {
      view_.SetStartPressed(false);
      StartClicked();
    } else {
      StopInBackground(*runner);
    }
  }
}

// One state is flipped for all scripts, and those already in it are skipped. If script 1 runs and
// script 2 is paused, turning to true pauses only script 1; the next call resumes both.
void RunController::HotKeyPauseAllScript() {
  pauseAllState_ = !pauseAllState_;
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!runner || !runner->Running() || runner->Paused() == pauseAllState_) continue;
    if (Shown(slot, *runner)) {
      view_.SetPausePressed(pauseAllState_);
      PauseClicked();
    } else if (pauseAllState_) {
      runner->Control.Pause();
    } else {
      runner->Control.ReleasePause();
      runner->Resume();
    }
  }
}

void RunController::PauseAllScripts() {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!runner || !runner->Running() || runner->Paused()) continue;
    // The pause is set before it is shown, because ShowPausePressed ends in ApplyLook, which asks
    // the runner. pauseAllState_ is not touched here.
    runner->Control.Pause();
    if (Shown(slot, *runner)) ShowPausePressed(*runner);
  }
}

void RunController::RunAtStartScripts(const StartupOptions& startup) {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_.At(slot);
    if (!startup.runAtStart.test(static_cast<size_t>(slot)) || !runner) continue;
    // The selected script starts through the button's path, with its editor text and controls.
    // Others start in the background, and slots without a runner are skipped.
    if (slot == window_.SelectedNumber()) {
      view_.SetStartPressed(true);
      StartClicked();
    } else {
      StartInBackground(*runner);
    }
  }
}

void RunController::TabStartClick(int index) {
  const int number = window_.NumberAt(index);
  TScanThread* runner = table_.At(number);
  if (!runner) return;
  // Only a current tab whose script is at rest takes the full start. In the other cases a pending
  // stop is withdrawn, a pause is released, and a runner not yet running is started in the
  // background.
  if (index == window_.CurrentIndex() && !runner->Running()) {
    view_.SetStartPressed(true);
    StartClicked();
    return;
  }
  const bool shown = Shown(number, *runner);
  if (shown) ShowStarted(*runner);
  runner->Control.CancelStop();
  if (runner->Control.ReleasePause()) runner->Resume();
  if (!runner->Running()) StartInBackground(*runner);
  if (shown) ShowStarted(*runner);
  window_.RepaintTabs();
}

void RunController::TabStopClick(int index) {
  const int number = window_.NumberAt(index);
  TScanThread* runner = table_.At(number);
  if (!runner) return;
  // The current tab stops through the button's path, so that the editor and the controls follow.
  // Another tab needs only its runner stopped.
  if (index == window_.CurrentIndex()) {
    view_.SetStartPressed(false);
    StartClicked();
  } else {
    StopInBackground(*runner);
  }
  window_.RepaintTabs();
}

// The look is set outright and not read from the runner, unlike in ApplyLook.
void RunController::ShowStarted(TScanThread& runner) {
  if (runner.ShownInEditor) ShowLook(true, false, false);
}

void RunController::ShowStopped(TScanThread& runner) {
  if (runner.ShownInEditor) ShowLook(false, false, false);
}

void RunController::ShowPausePressed(TScanThread& runner) {
  if (!runner.ShownInEditor || !model_.Buttons().pauseEnabled) return;
  view_.SetPausePressed(true);
  // Marking the editor here makes this moment the base for noticing edits when the script resumes.
  MarkEditorUnchanged();
  ApplyLook();
}

void RunController::ShowPauseReleased(TScanThread& runner) {
  if (!runner.ShownInEditor) return;
  view_.SetPausePressed(false);
  ApplyLook();
}

}  // namespace kestrix::ui
