/*
 * Parks a runner's thread on a condition variable until the resume counter differs from the ticket
 * it took. The same variable wakes AwaitSuspension on another thread as soon as a wait begins.
 */
#include "engine/suspension.h"

#include <chrono>
#include <thread>

namespace kestrix {

Suspension::Ticket Suspension::Take() const {
  return resumes_.load();
}

void Suspension::Wait(Ticket ticket, SuspendPoint point) {
  std::unique_lock lock(mutex_);
  // A Resume since Take has already moved the counter, so this wait ends at once and is not
  // counted.
  if (resumes_.load() != ticket) return;
  ++waitsEntered_;
  where_ = point;
  changed_.notify_all();
  changed_.wait(lock, [&] { return resumes_.load() != ticket; });
  where_ = SuspendPoint::None;
}

void Suspension::Resume() {
  std::lock_guard lock(mutex_);
  ++resumes_;
  changed_.notify_all();
}

SuspendPoint Suspension::Where() const {
  std::lock_guard lock(mutex_);
  return where_;
}

uint64_t Suspension::WaitsEntered() const {
  std::lock_guard lock(mutex_);
  return waitsEntered_;
}

bool Suspension::AwaitSuspension(uint64_t entered, const std::function<void()>& pump,
                                 const std::function<bool()>& stillAlive) const {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The count rules out earlier waits, and where_ rules out one that has already ended.
      auto suspended = [&] { return waitsEntered_ > entered && where_ != SuspendPoint::None; };
      if (changed_.wait_for(lock, std::chrono::milliseconds(5), suspended)) return true;
    }
    if (!stillAlive()) return false;
    if (pump) pump();
  }
}

}  // namespace kestrix
