#pragma once
// Time for the engine. Every wait of a runner goes through a Clock, so tests can swap
// the real monotonic clock for a virtual one in which sleeps advance time at once: long
// delays then run fast and their lengths are exact.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kestrix {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic 64-bit count; never goes back.
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Gives up the processor once (a zero-length sleep).
  virtual void YieldOnce() = 0;
  // Sleeps on `changed`, whose mutex `lock` holds, until done() holds or the clock
  // reaches deadlineMs. This form polls: it lets the lock go for sleeps between the tests,
  // so that time which only sleeps advance (a virtual clock) moves on.
  virtual void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                         uint64_t deadlineMs, const std::function<bool()>& done);
  // The 32-bit tick count scripts see; it wraps after 49.7 days like the system's.
  uint32_t TickCount() { return static_cast<uint32_t>(NowMs()); }
};

// The machine's steady clock; one instance for the whole program.
Clock& SystemClock();

// Time that moves only when somebody sleeps: SleepMs(n) adds n milliseconds and returns
// at once. Safe to share between threads (each sleep advances the common time).
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_.load(std::memory_order_relaxed); }
  void SleepMs(uint32_t ms) override;
  void YieldOnce() override;
  void Advance(uint64_t ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> now_;
};

}  // namespace kestrix
