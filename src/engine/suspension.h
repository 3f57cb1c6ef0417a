#pragma once
// A runner suspends only itself, and others resume it. The wake-ups are counted: a
// runner takes a ticket before it tests whether it must suspend, and waits for a resume
// issued after that ticket, so a resume sent while it is on its way into the wait is
// never lost, and a resume sent while it was running does not cancel a later pause.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kestrix {

// Where a suspended runner waits; the headless runner tells a finished script from a
// paused one by it.
enum class SuspendPoint { None, Idle, Paused, Prompt };

class Suspension {
 public:
  using Ticket = uint64_t;
  Ticket Take() const;
  // Blocks until a Resume issued after the ticket was taken.
  void Wait(Ticket ticket, SuspendPoint point);
  void Resume();

  SuspendPoint Where() const;
  // Counts the waits entered so far; Start uses it to see the runner suspend again.
  uint64_t WaitsEntered() const;
  // Waits until the runner is suspended in a wait entered after `entered` waits had
  // been, calling pump between short sleeps (the interface thread keeps processing its
  // events). Returns false when stillAlive reports that the thread has gone.
  bool AwaitSuspension(uint64_t entered, const std::function<void()>& pump,
                       const std::function<bool()>& stillAlive) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  // Changed only under the mutex, so a wait cannot miss it; read without it by Take,
  // which every script line calls.
  std::atomic<uint64_t> resumes_{0};
  uint64_t waitsEntered_ = 0;
  SuspendPoint where_ = SuspendPoint::None;
};

}  // namespace kestrix
