#include "engine/runner_wait.h"

#include <algorithm>

namespace kestrix {

void RunnerWake::Notify() {
  NotifyOwnWaits();
  std::lock_guard lock(watchersMutex_);
  for (RunnerWake* watcher : watchers_) watcher->NotifyOwnWaits();
}

// The lock is taken around the notification so that a waiter between its test of the
// condition and its sleep cannot miss it.
void RunnerWake::NotifyOwnWaits() {
  std::lock_guard lock(waitMutex_);
  changed_.notify_all();
}

bool RunnerWake::SleepUntil(Clock& clock, uint64_t deadlineMs, const std::function<bool()>& done) {
  std::unique_lock lock(waitMutex_);
  clock.WaitUntil(changed_, lock, deadlineMs, done);
  return done();
}

RunnerWake::Watch::Watch(RunnerWake& watched, RunnerWake& watcher)
    : watched_(watched), watcher_(watcher) {
  std::lock_guard lock(watched_.watchersMutex_);
  watched_.watchers_.push_back(&watcher_);
}

RunnerWake::Watch::~Watch() {
  std::lock_guard lock(watched_.watchersMutex_);
  auto& list = watched_.watchers_;
  list.erase(std::find(list.begin(), list.end(), &watcher_));
}

}  // namespace kestrix
