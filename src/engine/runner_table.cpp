#include "engine/runner_table.h"

#include <algorithm>

#include "window/game_client.h"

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
  if (window == 0) return;
  runner.WorkWindow = window;
  runner.WorkProcessId = desktop.WindowProcessId(window);
  runner.SetWorkProcess(desktop.OpenProcess(client::kAccessReadWrite, runner.WorkProcessId));
}

namespace {

// A paused script is first stopped, so that the start begins afresh. StopRequested is
// set before the resume, so the runner cannot run on with its old variables.
void StopPausedRunner(TScanThread& runner, MainControls& controls) {
  runner.Paused = false;
  controls.SetPausePressed(false);
  runner.Running = false;
  runner.StopRequested = true;
  uint64_t entered = runner.suspension().WaitsEntered();
  runner.Resume();
  runner.suspension().AwaitSuspension(
      entered, [&] { controls.ProcessEvents(); }, [&] { return !runner.Ended(); });
}

void StopRunnerLocked(TScanThread& runner, MainControls& controls) {
  runner.StopRequested = true;
  runner.Running = false;
  if (runner.Paused || runner.suspension().Where() == SuspendPoint::Prompt) {
    runner.Paused = false;
    controls.SetPausePressed(false);
    runner.Resume();
  }
  controls.SetEditorEditable(true);
}

// The interface thread keeps processing its events while a script holds the slot: the
// script may be waiting for an interface step.
std::unique_lock<std::mutex> LockSlotForWindow(const RunnerTable& table, int slot,
                                               MainControls& controls, Clock& clock) {
  return LockSlot(
      table, slot,
      [&] {
        controls.ProcessEvents();
        clock.SleepMs(1);
      },
      [] { return false; });
}

}  // namespace

bool StartRunner(RunnerTable& table, int slot, MainControls& controls) {
  std::lock_guard lock(table.StartStopLock());
  std::unique_lock slotLock = LockSlotForWindow(table, slot, controls, table.env().desktop.clock());
  TScanThread& runner = table.Create(slot);
  if (runner.Paused) StopPausedRunner(runner, controls);
  controls.SetPauseEnabled(true);
  controls.ResetVariablesGrid();
  if (runner.WorkWindow == 0) BindToGameClient(runner);
  std::vector<std::string> lines = controls.EditorLines();
  if (lines.empty()) {
    controls.SetStartPressed(false);
    StopRunnerLocked(runner, controls);
    return false;
  }
  controls.SetGaugeMaximum(static_cast<int>(lines.size()));
  runner.SetLines(std::move(lines));
  runner.LineDelay.Set(controls.PauseText());
  runner.ClearEndedWithError();
  runner.Running = true;
  runner.ShownInEditor = true;
  runner.StepMode = controls.StepByStep();
  if (runner.StepMode) {
    runner.Paused = true;
    controls.SetPausePressed(true);
  }
  runner.StopRequested = false;
  runner.Resume();
  return true;
}

void StopRunner(TScanThread& runner, MainControls& controls) {
  const RunnerTable* table = runner.env().runners;
  int slot = table ? table->SlotOf(runner) : -1;
  std::unique_lock<std::mutex> slotLock;
  if (slot >= 0) slotLock = LockSlotForWindow(*table, slot, controls, runner.env().desktop.clock());
  StopRunnerLocked(runner, controls);
}

void PauseRunner(TScanThread& runner) { runner.Paused = true; }

void ReleasePauseRunner(TScanThread& runner, MainControls& controls) {
  runner.Paused = false;
  if (!runner.LineDelaySetByScript) runner.LineDelay.Set(controls.PauseText());
  if (controls.StepByStep() && !runner.StopRequested) {
    runner.Paused = true;
    controls.SetPausePressed(true);
  }
  if (controls.EditorChangedWhilePaused()) runner.SetLines(controls.EditorLines());
  runner.LineIndex = controls.CaretLine();
  runner.Resume();
}

void SelectTabRunner(TScanThread& runner, MainControls& controls) {
  runner.ShownInEditor = true;
  controls.LoadControlsFrom(runner);
  runner.Resume();
}

// The flags are set on a runner that never started too: a script that starts it later
// then meets them at its first check and ends at once.
void RequestThreadEnd(TScanThread& runner) {
  runner.StopRequested = true;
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
