#include "engine/runner_table.h"

#include <algorithm>

#include "client/game_client.h"

namespace kestrix {

TScanThread* RunnerTable::At(int slot) const {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return published_[static_cast<size_t>(slot)].load(std::memory_order_acquire);
}

TScanThread& RunnerTable::Create(int slot) {
  auto& entry = slots_.at(static_cast<size_t>(slot));
  if (!entry) {
    entry = std::make_unique<TScanThread>(env_);
    entry->SelfRunner = entry.get();
    entry->ScriptName = std::to_string(slot);
    entry->LogEnabled = 1;
    entry->LogLineOffset = 0;
    published_[static_cast<size_t>(slot)].store(entry.get(), std::memory_order_release);
  }
  return *entry;
}

void RunnerTable::Remove(int slot) {
  auto& entry = slots_.at(static_cast<size_t>(slot));
  if (!entry) return;
  ShutdownRunner(*entry);
  published_[static_cast<size_t>(slot)] = nullptr;
  entry.reset();
}

int RunnerTable::SlotOf(const TScanThread& runner) const {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (At(slot) == &runner) return slot;
  }
  return -1;
}

std::unique_lock<std::mutex> LockSlot(const RunnerTable& table, int slot,
                                      const std::function<void()>& wait,
                                      const std::function<bool()>& giveUp) {
  // A free lock is taken at once without asking giveUp; otherwise giveUp is asked before each
  // wait.
  std::unique_lock lock(table.SlotLock(slot), std::try_to_lock);
  while (!lock.owns_lock()) {
    if (giveUp()) return lock;
    wait();
    lock.try_lock();
  }
  return lock;
}

bool RunnerTable::Move(int from, int to) {
  if (!At(from) || to < 0 || to >= kSlots || At(to)) return false;
  auto& target = slots_[static_cast<size_t>(to)];
  target = std::move(slots_[static_cast<size_t>(from)]);
  target->ScriptName = std::to_string(to);
  published_[static_cast<size_t>(to)].store(target.get(), std::memory_order_release);
  published_[static_cast<size_t>(from)] = nullptr;
  return true;
}

// Every runner ends before any is freed: until it has, a script may still read and write
// another slot's variables through a script reference, or start that slot again. A slot
// started by a script after its own end was asked for is asked again on the next round.
void RunnerTable::ShutdownAll() {
  for (bool again = true; again;) {
    for (auto& entry : slots_) {
      if (entry) RequestThreadEnd(*entry);
    }
    for (auto& entry : slots_) {
      if (entry) entry->Join();
    }
    again = std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) {
      return entry && entry->EverStarted() && !entry->Ended();
    });
  }
  for (auto& published : published_) published = nullptr;
  for (auto& entry : slots_) entry.reset();
}

void BindToGameClient(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  platform::Hwnd window = desktop.FindWindow(std::string(client::kWindowClass), std::nullopt);
  // Without a window the runner is left as it was; while WorkWindow is 0, each StartRunner tries
  // again.
  if (window == 0) return;
  runner.WorkWindow = window;
  runner.WorkProcessId = desktop.WindowProcessId(window);
  runner.SetWorkProcess(desktop.OpenProcess(client::kAccessReadWrite, runner.WorkProcessId));
}

namespace {

// A paused script is first stopped, so that the start begins afresh. StopRequested is
// set before the resume, so the runner cannot run on with its old variables.
void StopPausedRunner(TScanThread& runner, RunView& view) {
  runner.Control.Stop();
  view.SetPausePressed(false);
  uint64_t entered = runner.suspension().WaitsEntered();
  runner.Resume();
  runner.suspension().AwaitSuspension(
      entered, [&] { view.ProcessEvents(); }, [&] { return !runner.Ended(); });
}

void StopRunnerLocked(TScanThread& runner, RunView& view) {
  const bool wasPaused = runner.Control.Stop();
  if (wasPaused || runner.suspension().Where() == SuspendPoint::Prompt) {
    view.SetPausePressed(false);
    runner.Resume();
  }
  view.SetEditorEditable(true);
}

// The interface thread keeps processing its events while a script holds the slot: the
// script may be waiting for an interface step.
std::unique_lock<std::mutex> LockSlotForWindow(const RunnerTable& table, int slot, RunView& view,
                                               Clock& clock) {
  return LockSlot(
      table, slot,
      [&] {
        view.ProcessEvents();
        clock.SleepMs(1);
      },
      [] { return false; });
}

}  // namespace

bool StartRunner(RunnerTable& table, int slot, RunRequest request, RunView& view) {
  std::lock_guard lock(table.StartStopLock());
  std::unique_lock slotLock = LockSlotForWindow(table, slot, view, table.env().desktop.clock());
  TScanThread& runner = table.Create(slot);
  if (runner.Paused()) StopPausedRunner(runner, view);
  view.SetPauseEnabled(true);
  view.ResetVariablesGrid();
  if (runner.WorkWindow == 0) BindToGameClient(runner);
  std::vector<std::string>& lines = request.lines;
  if (lines.empty()) {
    view.SetStartPressed(false);
    StopRunnerLocked(runner, view);
    return false;
  }
  view.SetGaugeMaximum(static_cast<int>(lines.size()));
  runner.SetLines(std::move(lines));
  runner.LineDelay.Set(std::move(request.lineDelay));
  runner.ClearEndedWithError();
  runner.ShownInEditor = true;
  runner.Control.SetStepMode(request.stepMode);
  runner.Control.Start(request.stepMode);
  if (request.stepMode) view.SetPausePressed(true);
  runner.Resume();
  return true;
}

void StopRunner(TScanThread& runner, RunView& view) {
  const RunnerTable* table = runner.env().runners;
  int slot = table ? table->SlotOf(runner) : -1;
  std::unique_lock<std::mutex> slotLock;
  if (slot >= 0) slotLock = LockSlotForWindow(*table, slot, view, runner.env().desktop.clock());
  StopRunnerLocked(runner, view);
}

void PauseRunner(TScanThread& runner) { runner.Control.Pause(); }

void ReleasePauseRunner(TScanThread& runner, ResumeRequest request, RunView& view) {
  runner.Control.ReleasePause();
  if (!runner.LineDelaySetByScript) runner.LineDelay.Set(std::move(request.lineDelay));
  if (request.stepMode && !runner.StopRequested()) {
    runner.Control.Pause();
    view.SetPausePressed(true);
  }
  if (request.editedLines) runner.SetLines(std::move(*request.editedLines));
  runner.LineIndex = request.line;
  runner.Resume();
}

bool StartRunner(RunnerTable& table, int slot, MainControls& controls) {
  return StartRunner(
      table, slot, RunRequest{controls.EditorLines(), controls.PauseText(), controls.StepByStep()},
      controls);
}

void ReleasePauseRunner(TScanThread& runner, MainControls& controls) {
  ResumeRequest request{controls.PauseText(), controls.StepByStep(), controls.CaretLine(), {}};
  if (controls.EditorChangedWhilePaused()) request.editedLines = controls.EditorLines();
  ReleasePauseRunner(runner, std::move(request), controls);
}

void SelectTabRunner(TScanThread& runner, RunView& view) {
  runner.ShownInEditor = true;
  view.LoadControlsFrom(runner);
  runner.Resume();
}

// The flags are set on a runner that never started too: a script that starts it later
// then meets them at its first check and ends at once.
void RequestThreadEnd(TScanThread& runner) {
  runner.Control.RequestStop();
  runner.IsProcedureRunner = true;
  if (!runner.EverStarted()) return;
  runner.SetFileName("");
  runner.Resume();
}

void ShutdownRunner(TScanThread& runner) {
  RequestThreadEnd(runner);
  runner.Join();
}

}  // namespace kestrix
