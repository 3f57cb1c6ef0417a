#pragma once
// The part of a runner that other threads control: whether it runs, is paused, is told
// to stop, and runs step by step. Any thread reads the flags; they change only through
// the operations below, each of which wakes the runner's waits when a watched flag
// changes.
#include <atomic>

#include "engine/runner_wait.h"

namespace kestrix {

class RunnerControl {
 public:
  explicit RunnerControl(RunnerWake& wake) : stopRequested_(wake), paused_(wake) {}
  RunnerControl(const RunnerControl&) = delete;
  RunnerControl& operator=(const RunnerControl&) = delete;

  bool StopRequested() const { return stopRequested_.load(); }
  bool Paused() const { return paused_.load(); }
  bool Running() const { return running_.load(); }
  bool StepMode() const { return stepMode_.load(); }
  // For the loops that take a stop flag to watch (a directory listing, a key holder).
  const std::atomic<bool>& StopFlag() const { return stopRequested_; }

  // The script runs from the top: no stop, no pause (or one at once, when it starts
  // paused for step mode).
  void Start(bool paused = false) {
    running_ = true;
    paused_ = paused;
    stopRequested_ = false;
  }
  // The script stops: the stop comes first, so that a runner which sees itself no longer
  // running also sees the stop. True when it was paused (the caller wakes it).
  bool Stop() {
    stopRequested_ = true;
    running_ = false;
    const bool wasPaused = paused_.load();
    paused_ = false;
    return wasPaused;
  }
  // A stop that leaves the pause as it is (the runner's own stop of a failed line, a
  // closing window).
  void StopRunning() {
    stopRequested_ = true;
    running_ = false;
  }
  // Asks the thread to come to rest (a procedure's end, the program's end, a restart)
  // without marking the script stopped.
  void RequestStop() { stopRequested_ = true; }
  // Withdraws a stop request before the script is woken again.
  void CancelStop() { stopRequested_ = false; }
  // The runner has reset after a stop.
  void MarkIdle() { running_ = false; }

  void Pause() { paused_ = true; }
  // True when it was paused.
  bool ReleasePause() {
    const bool wasPaused = paused_.load();
    paused_ = false;
    return wasPaused;
  }
  void SetStepMode(bool on) { stepMode_ = on; }

 private:
  WakingFlag stopRequested_;
  WakingFlag paused_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stepMode_{false};
};

}  // namespace kestrix
