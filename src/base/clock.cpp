#include "base/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace kestrix {
namespace {

// steady_clock counts from an arbitrary fixed point (the boot on most systems), which is
// what a tick count needs: it never jumps with changes of the wall clock.
class SteadyClock : public Clock {
 public:
  uint64_t NowMs() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void YieldOnce() override { std::this_thread::yield(); }
  // The real clock sleeps on the condition itself; a long deadline is waited for in
  // slices, so that its time point stays far from the limits of the clock's type.
  void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                 uint64_t deadlineMs, const std::function<bool()>& done) override {
    constexpr uint64_t kSliceMs = uint64_t{24} * 3600 * 1000;
    for (;;) {
      const uint64_t now = NowMs();
      if (done() || now >= deadlineMs) return;
      const uint64_t until = deadlineMs - now > kSliceMs ? now + kSliceMs : deadlineMs;
      const std::chrono::steady_clock::time_point point{std::chrono::milliseconds(until)};
      if (changed.wait_until(lock, point, done)) return;
    }
  }
};

}  // namespace

// The steps shrink as the deadline nears, a 64th of what is left and at least 1 ms, so a
// wait of minutes takes a few hundred sleeps instead of one per millisecond, and still
// ends exactly at its deadline.
void Clock::WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>& lock,
                      uint64_t deadlineMs, const std::function<bool()>& done) {
  constexpr uint64_t kStepsToGo = 64;
  for (uint64_t now = NowMs(); !done() && now < deadlineMs; now = NowMs()) {
    const uint64_t step = std::clamp<uint64_t>((deadlineMs - now) / kStepsToGo, 1, UINT32_MAX);
    lock.unlock();
    SleepMs(static_cast<uint32_t>(step));
    lock.lock();
  }
}

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

// A yield now and then lets other threads that poll the same virtual time make progress
// during a long run of sleeps. Not at every sleep: on a machine whose cores are all busy a
// yield can cost a whole time slice, and a wait of minutes in 1 ms sleeps would then take
// minutes of real time.
void VirtualClock::SleepMs(uint32_t ms) {
  constexpr unsigned kSleepsPerYield = 16;
  thread_local unsigned sleeps = 0;
  Advance(ms);
  if (++sleeps % kSleepsPerYield == 0) std::this_thread::yield();
}

void VirtualClock::YieldOnce() {
  std::this_thread::yield();
}

}  // namespace kestrix
