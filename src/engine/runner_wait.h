#pragma once
// The waits inside a script line (a delay, a hint on screen, a call waiting for its
// procedure) sleep on their runner's wake-up until a deadline instead of polling. Every
// change of a flag that a wait watches (a stop, a pause, a resume, a procedure's end)
// wakes the waits of that runner, and of the runners that watch it, at once; a wait
// that nothing wakes costs no processor time until its deadline.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "base/clock.h"

namespace kestrix {

class RunnerWake {
 public:
  // No deadline: the wait ends only when its condition holds.
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  RunnerWake() = default;
  RunnerWake(const RunnerWake&) = delete;
  RunnerWake& operator=(const RunnerWake&) = delete;

  // Wakes the waits of this runner and of every runner watching it, to test their
  // conditions again.
  void Notify();
  // Sleeps until done() holds or the clock reaches deadlineMs; true when done() held.
  // done() is tested under the wake-up's lock, so a Notify after a change it reads is
  // never missed. On a virtual clock the wait advances time in 1 ms sleeps instead.
  bool SleepUntil(Clock& clock, uint64_t deadlineMs, const std::function<bool()>& done);

  // While a Watch lives, the watched runner's Notify wakes the watcher's waits too (a
  // caller watches the procedure it waits for). The watched runner outlives the Watch.
  class Watch {
   public:
    Watch(RunnerWake& watched, RunnerWake& watcher);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    RunnerWake& watched_;
    RunnerWake& watcher_;
  };

 private:
  void NotifyOwnWaits();

  std::mutex waitMutex_;
  std::condition_variable changed_;
  // Taken apart from waitMutex_, and only ever before a watcher's waitMutex_, so that two
  // runners that watch each other cannot deadlock.
  std::mutex watchersMutex_;
  std::vector<RunnerWake*> watchers_;
};

// A runner flag that other threads write and waits watch: an atomic whose changes wake
// the runner's waits. Readers that take a const std::atomic<bool>& see it as one.
class WakingFlag : public std::atomic<bool> {
 public:
  explicit WakingFlag(RunnerWake& wake) : std::atomic<bool>(false), wake_(wake) {}
  WakingFlag(const WakingFlag&) = delete;
  bool operator=(bool value) {
    store(value);
    return value;
  }
  void store(bool value) {
    if (exchange(value) != value) wake_.Notify();
  }

 private:
  RunnerWake& wake_;
};

}  // namespace kestrix
