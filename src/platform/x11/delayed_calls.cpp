#include "platform/x11/delayed_calls.h"

#include <algorithm>
#include <vector>

namespace kestrix::x11 {

DelayedCalls::~DelayedCalls() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DelayedCalls::After(std::chrono::milliseconds delay, uint64_t key,
                         std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    waiting_[key] = Waiting{std::chrono::steady_clock::now() + delay, std::move(call)};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

// The calls run without the lock held, so that a call may itself ask for another.
void DelayedCalls::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::vector<std::function<void()>> due;
    const auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (ending_ || it->second.due <= now) {
        due.push_back(std::move(it->second.call));
        it = waiting_.erase(it);
      } else {
        next = std::min(next, it->second.due);
        ++it;
      }
    }
    if (!due.empty()) {
      lock.unlock();
      for (auto& call : due) call();
      lock.lock();
      continue;
    }
    if (ending_) return;
    if (next == std::chrono::steady_clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, next);
    }
  }
}

}  // namespace kestrix::x11
