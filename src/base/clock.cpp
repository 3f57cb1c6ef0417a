#include "base/clock.h"

#include <chrono>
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
};

}  // namespace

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
