#pragma once
// The runners of the program, one slot per script number (99 is the procedure file),
// and the operations the main window performs on them: start, stop, pause, release
// pause, tab selection and shutdown. The main window's controls that these operations
// read and set are reached through MainControls, so the same operations serve the Qt
// window and the headless runner.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner.h"

namespace kestrix {

// What the run operations show: the run buttons, the editor's state, the variables
// grid and the gauge, and the events the interface processes while it waits.
class RunView {
 public:
  virtual ~RunView() = default;
  virtual void SetStartPressed(bool pressed) = 0;  // btStart
  virtual void SetPauseEnabled(bool enabled) = 0;  // sbPause
  virtual void SetPausePressed(bool pressed) = 0;
  virtual void SetEditorEditable(bool editable) = 0;
  virtual void ResetVariablesGrid() = 0;   // sgVar to one row
  virtual void SetGaugeMaximum(int lines) = 0;  // gScript
  virtual void LoadControlsFrom(TScanThread& runner) = 0;  // edPause, cbDebug, cbLoggingCommands
  // Processes the interface's pending events while it waits for a runner.
  virtual void ProcessEvents() = 0;
};

// A view that also answers what a start and a resume take (the editor's lines, the
// pause field, step mode), for callers that keep those in controls.
class MainControls : public RunView {
 public:
  virtual std::vector<std::string> EditorLines() = 0;
  virtual std::string PauseText() = 0;  // edPause
  virtual bool StepByStep() = 0;        // cbDebug
  virtual bool LoggingCommands() = 0;   // cbLoggingCommands
  virtual int CaretLine() = 0;          // 0-based
  virtual bool EditorChangedWhilePaused() = 0;
};

// What a start of a script takes.
struct RunRequest {
  std::vector<std::string> lines;
  std::string lineDelay;
  bool stepMode = false;
};

// What the release of a pause takes: the delay (unless the script set its own), step
// mode, the line to go on at, and the edited lines when the script was edited meanwhile.
struct ResumeRequest {
  std::string lineDelay;
  bool stepMode = false;
  int line = 0;
  std::optional<std::vector<std::string>> editedLines;
};

// A view (or controls, with Base = MainControls) that shows nothing: for runs without a
// window.
template <typename Base>
class ShowsNothing : public Base {
 public:
  void SetStartPressed(bool) override {}
  void SetPauseEnabled(bool) override {}
  void SetPausePressed(bool) override {}
  void SetEditorEditable(bool) override {}
  void ResetVariablesGrid() override {}
  void SetGaugeMaximum(int) override {}
  void LoadControlsFrom(TScanThread&) override {}
  void ProcessEvents() override {}
};
using NoRunView = ShowsNothing<RunView>;

// The controls of a run without a window: the editor holds a fixed script, the pause
// field a fixed line delay, the caret stays on line 0 and nothing is shown.
class NoWindowControls : public ShowsNothing<MainControls> {
 public:
  NoWindowControls(std::vector<std::string> lines, std::string lineDelay)
      : lines(std::move(lines)), pauseText(std::move(lineDelay)) {}
  std::vector<std::string> EditorLines() override { return lines; }
  std::string PauseText() override { return pauseText; }
  bool StepByStep() override { return false; }
  bool LoggingCommands() override { return false; }
  int CaretLine() override { return 0; }
  bool EditorChangedWhilePaused() override { return false; }

  std::vector<std::string> lines;
  std::string pauseText;
};

class RunnerTable {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kProcedureSlot = 99;

  explicit RunnerTable(RunnerEnvironment& environment) : env_(environment) {
    env_.runners = this;
  }
  ~RunnerTable() { ShutdownAll(); }
  RunnerTable(const RunnerTable&) = delete;
  RunnerTable& operator=(const RunnerTable&) = delete;

  // Null for a slot outside 0 to 99 or without a runner.
  TScanThread* At(int slot) const;
  // Creates the runner of a slot if it has none.
  TScanThread& Create(int slot);
  // Shuts the runner of a slot down and frees it.
  void Remove(int slot);
  // Moves a runner to an empty slot (a renumbered tab), with its script name.
  bool Move(int from, int to);
  void ShutdownAll();
  std::mutex& StartStopLock() { return startStopLock_; }
  RunnerEnvironment& env() { return env_; }
  // The slot of a runner of this table; -1 for any other runner (a procedure's).
  int SlotOf(const TScanThread& runner) const;
  // Start and stop of one slot, by the main window or by a script, never interleave:
  // each holds the slot's lock for the whole operation.
  std::mutex& SlotLock(int slot) const { return slotLocks_.at(static_cast<size_t>(slot)); }

 private:
  RunnerEnvironment& env_;
  std::array<std::unique_ptr<TScanThread>, kSlots> slots_;
  // What At and SlotOf read: running scripts look slots up through script references
  // while the interface creates runners, so a new runner is published whole, after it
  // has been made.
  std::array<std::atomic<TScanThread*>, kSlots> published_{};
  std::mutex startStopLock_;
  mutable std::array<std::mutex, kSlots> slotLocks_;
};

// Takes a slot's lock, calling wait between tries, and gives up (the lock returned does
// not own it) as soon as giveUp says so. Whoever holds a slot's lock may wait for that
// slot's runner, and that runner may itself be waiting for a slot's lock, so nobody
// blocks on one without looking at what would release it.
std::unique_lock<std::mutex> LockSlot(const RunnerTable& table, int slot,
                                      const std::function<void()>& wait,
                                      const std::function<bool()>& giveUp);

// Start of the script shown in the editor (btStart pressed). Binds an unbound runner to
// the game client's window. Returns false when there was nothing to start.
bool StartRunner(RunnerTable& table, int slot, RunRequest request, RunView& view);
// The same with the request read from the controls.
bool StartRunner(RunnerTable& table, int slot, MainControls& controls);
// Stop (btStart released, or stop_script).
void StopRunner(TScanThread& runner, RunView& view);
void PauseRunner(TScanThread& runner);
void ReleasePauseRunner(TScanThread& runner, ResumeRequest request, RunView& view);
void ReleasePauseRunner(TScanThread& runner, MainControls& controls);
void SelectTabRunner(TScanThread& runner, RunView& view);
// Tells the runner's thread to end without waiting for it.
void RequestThreadEnd(TScanThread& runner);
// Ends the runner's thread; the runner may be freed afterwards.
void ShutdownRunner(TScanThread& runner);
// Binds the runner to the top-level game-client window and opens its process.
void BindToGameClient(TScanThread& runner);

}  // namespace kestrix
