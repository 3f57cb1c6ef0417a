#pragma once
// Calls made later, on a thread of their own: each key (a window) has at most one call
// waiting, and a new one for the same key replaces it. The calls still waiting run at
// once when the object goes, so nothing stays half done.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace kestrix::x11 {

class DelayedCalls {
 public:
  DelayedCalls() = default;
  ~DelayedCalls();
  DelayedCalls(const DelayedCalls&) = delete;
  DelayedCalls& operator=(const DelayedCalls&) = delete;

  // Runs call after delay (real time), unless another call for key comes first.
  void After(std::chrono::milliseconds delay, uint64_t key, std::function<void()> call);

 private:
  struct Waiting {
    std::chrono::steady_clock::time_point due;
    std::function<void()> call;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Waiting> waiting_;
  bool ending_ = false;
  std::thread thread_;  // started by the first call
};

}  // namespace kestrix::x11
