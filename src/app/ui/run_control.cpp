// Starting, stopping and pausing the selected script and all scripts, and the look of
// the run controls that goes with each state.
#include <chrono>
#include <thread>

#include "app/ui/main_window.h"

namespace kestrix::ui {

// stopped: btStart and sbPause released, sbPause disabled, editor editable; running:
// btStart pressed, sbPause released, editor disabled and read-only; paused: both
// pressed, editor editable.
void TfmMain::ApplyLook() {
  TScanThread* runner = table_->At(shownNumber_);
  const bool running = runner && runner->Running;
  const bool paused = running && runner->Paused;
  SetStartPressed(running);
  SetPauseEnabled(running);
  SetPausePressed(paused);
  const bool enabled = paused || !running;
  editor_->SetEditable(enabled, !enabled || (running && !paused));
}

void TfmMain::btStartClick() {
  const int number = SelectedNumber();
  if (!model_.Buttons().startPressed) {
    std::lock_guard lock(table_->StartStopLock());
    SetPauseEnabled(false);
    editor_->SetEditable(true, false);
    if (TScanThread* runner = table_->At(number)) StopRunner(*runner, *this);
    ProcessEvents();
    if (isVisible() && editor_->widget()->isVisible()) editor_->widget()->setFocus();
    return;
  }
  if (!table_->At(number)) CreateRunner(number);
  TScanThread& runner = *table_->At(number);
  if (model_.options().saveScriptsOnRun && (tabState(number).modified || editor_->Modified())) {
    if (runner.FileName().empty()) runner.SetFileName(AutosavedName(number));
    SaveScript(tScript_->currentIndex());
  }
  const bool started =
      StartRunner(*table_, number, model_.StartRequest(number, editor_->Lines()), *this);
  gScript_->setValue(0);
  if (!started) {
    ApplyLook();
    return;
  }
  const bool edited = editor_->Modified();
  model_.ChangeSlot(number, [&](ScriptSlot& s) { s.modified |= edited; });
  // A paused run that was stopped first showed itself stopped meanwhile.
  SetStartPressed(true);
  SetPauseEnabled(true);
  editor_->SetEditable(runner.Paused.load(), true);  // step mode: enabled, still read-only
  pauseChangeMark_ = editor_->ChangeCount();
}

void TfmMain::sbPauseClick() {
  TScanThread* runner = table_->At(SelectedNumber());
  if (!runner) return;
  if (model_.Buttons().pausePressed) {
    PauseRunner(*runner);
    if (editor_->widget()->isVisible()) editor_->widget()->setFocus();
    // Edits from now on are recognised on resume; the unsaved mark stays.
    pauseChangeMark_ = editor_->ChangeCount();
  } else {
    ResumeRequest request{PauseText(), StepByStep(), CaretLine(), {}};
    if (EditorChangedWhilePaused()) request.editedLines = editor_->Lines();
    ReleasePauseRunner(*runner, std::move(request), *this);
    pauseChangeMark_ = editor_->ChangeCount();
  }
  const bool pressed = model_.Buttons().pausePressed;
  editor_->SetEditable(pressed || !model_.Buttons().startPressed, !pressed);
}

void TfmMain::HotKeyStartScript() {
  SetStartPressed(!model_.Buttons().startPressed);
  btStartClick();
}

void TfmMain::HotKeyPauseScript() {
  if (!model_.Buttons().pauseEnabled) return;
  SetPausePressed(!model_.Buttons().pausePressed);
  sbPauseClick();
}

// Waits until the runner sits suspended again, serving its steps meanwhile.
void TfmMain::WaitUntilSuspended(TScanThread& runner) {
  if (!runner.EverStarted()) return;
  while (!runner.Ended() && runner.suspension().Where() == SuspendPoint::None) {
    ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TfmMain::StartInBackground(TScanThread& runner) {
  runner.StopRequested = false;
  if (runner.WorkWindow == 0) BindToGameClient(runner);
  runner.Paused = false;
  runner.ClearEndedWithError();
  runner.Running = true;
  runner.Resume();
}

void TfmMain::StopInBackground(TScanThread& runner) {
  runner.StopRequested = true;
  runner.Running = false;
  if (runner.Paused) {
    runner.Paused = false;
    runner.Resume();
  }
}

void TfmMain::HotKeyStartAllScript() {
  // Every script first comes to rest, so that each starts afresh.
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!runner || !runner->EverStarted()) continue;
    const uint64_t entered = runner->suspension().WaitsEntered();
    const SuspendPoint where = runner->suspension().Where();
    if (where == SuspendPoint::None || runner->Paused || where == SuspendPoint::Prompt) {
      runner->StopRequested = true;
      runner->Paused = false;
      runner->Resume();
      runner->suspension().AwaitSuspension(
          entered, [this] { ProcessEvents(); }, [runner] { return !runner->Ended(); });
    }
  }
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!runner) continue;
    if (runner->ShownInEditor && slot == shownNumber_) {
      runner->StopRequested = false;
      runner->Paused = false;
      SetStartPressed(true);
      btStartClick();
    } else {
      StartInBackground(*runner);
    }
  }
}

void TfmMain::HotKeyStopAllScript() {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!runner) continue;
    if (runner->ShownInEditor && slot == shownNumber_) {
      SetStartPressed(false);
      btStartClick();
    } else {
      StopInBackground(*runner);
    }
  }
}

void TfmMain::HotKeyPauseAllScript() {
  pauseAllState_ = !pauseAllState_;
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!runner || !runner->Running || runner->Paused == pauseAllState_) continue;
    const bool shown = runner->ShownInEditor && slot == shownNumber_;
    if (shown) {
      SetPausePressed(pauseAllState_);
      sbPauseClick();
    } else if (pauseAllState_) {
      runner->Paused = true;
    } else {
      runner->Paused = false;
      runner->Resume();
    }
  }
}

void TfmMain::miPauseAllScriptClick() {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!runner || !runner->Running || runner->Paused) continue;
    runner->Paused = true;
    if (runner->ShownInEditor && slot == shownNumber_) StepPressPause(*runner);
  }
}

void TfmMain::RunAtStartScripts() {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table_->At(slot);
    if (!startup_.runAtStart.test(static_cast<size_t>(slot)) || !runner) continue;
    if (slot == SelectedNumber()) {
      SetStartPressed(true);
      btStartClick();
    } else {
      StartInBackground(*runner);
    }
  }
}

void TfmMain::TabStartClick(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  if (index == tScript_->currentIndex() && !runner->Running) {
    SetStartPressed(true);
    btStartClick();
    return;
  }
  const bool shown = runner->ShownInEditor && number == shownNumber_;
  if (shown) StepShowStarted(*runner);
  runner->StopRequested = false;
  if (runner->Paused) {
    runner->Paused = false;
    runner->Resume();
  }
  if (!runner->Running) StartInBackground(*runner);
  if (shown) StepShowStarted(*runner);
  RepaintTabs();
}

void TfmMain::TabStopClick(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  if (index == tScript_->currentIndex()) {
    SetStartPressed(false);
    btStartClick();
  } else {
    StopInBackground(*runner);
  }
  RepaintTabs();
}

}  // namespace kestrix::ui
