#pragma once
// The simulated desktop with the machine's real process memory in place of its own: the
// windows are a scenario's, the processes behind them real ones. The engine then reads
// and writes a real child process through the same commands as on any desktop.
#include "platform/host/posix/process_memory.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::testing {

class PosixMemoryDesktop : public sim::SimDesktop {
 public:
  using SimDesktop::SimDesktop;
  platform::ProcessRef OpenProcess(uint32_t access, uint32_t pid) override {
    return memory_.OpenProcess(access, pid);
  }
  bool ReadMemory(const platform::ProcessRef& p, uint64_t address, void* buffer, size_t size,
                  size_t* done) override {
    return memory_.ReadMemory(p, address, buffer, size, done);
  }
  bool WriteMemory(const platform::ProcessRef& p, uint64_t address, const void* data, size_t size,
                   size_t* done) override {
    return memory_.WriteMemory(p, address, data, size, done);
  }
  int ProcessBits(const platform::ProcessRef& p) override { return memory_.ProcessBits(p); }
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef& p) override {
    return memory_.Modules(p);
  }
  std::vector<platform::ProcessInfo> Processes() override { return memory_.Processes(); }

 private:
  posix::ProcessMemory memory_;
};

}  // namespace kestrix::testing
