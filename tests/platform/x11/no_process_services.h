/*
 * Answers every process call at once with its failure value and touches no process: a null
 * reference, an empty list, false or a failure code. It holds no state, so calls may come in any
 * order.
 */
#pragma once
// Process services for the X11 tests, which look at windows only: every call fails.
#include "platform/desktop.h"

namespace kestrix::x11 {

class NoProcessServices : public platform::ProcessServices {
 public:
  platform::ProcessRef OpenProcess(uint32_t, uint32_t) override { return nullptr; }
  bool ReadMemory(const platform::ProcessRef&, uint64_t, void*, size_t, size_t* done) override {
    // The count is optional. When given, it is zeroed so that a caller who looks at it sees no
    // bytes transferred; the buffer stays untouched.
    if (done) *done = 0;
    return false;
  }
  bool WriteMemory(const platform::ProcessRef&, uint64_t, const void*, size_t,
                   size_t* done) override {
    if (done) *done = 0;
    return false;
  }
  // Zero is neither 32 nor 64, so it cannot be mistaken for a real answer.
  int ProcessBits(const platform::ProcessRef&) override { return 0; }
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef&) override { return {}; }
  std::vector<platform::ProcessInfo> Processes() override { return {}; }
  uint32_t WaitForInputIdle(const platform::ProcessRef&, uint32_t) override {
    return platform::kWaitFailed;
  }
  platform::StartedProcess StartProcess(const std::string&, const std::string&, int) override {
    return platform::StartedProcess{false, 0, 50};  // not supported
  }
  bool TerminateProcess(const platform::ProcessRef&, uint32_t) override { return false; }
  bool SetThreadPriority(int) override { return false; }
};

}  // namespace kestrix::x11
