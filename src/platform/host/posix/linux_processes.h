#pragma once
// The process services of a real Linux desktop: memory, modules and the process list
// from /proc (ProcessMemory), programs started, waited for and ended without a shell
// (ProcessStarter).
//
// Where Linux has no counterpart:
// - WaitForInputIdle has no message queue to watch: a process that is there counts as
//   idle at once; a null handle or a process that has gone fails.
// - TerminateProcess needs a handle opened with kTerminate, and never ends this program
//   itself; processes this program did not start are ended with SIGKILL as well.
// - SetThreadPriority maps Win32's thread priorities to the calling thread's nice value
//   (lowest +10 ... highest -10, time-critical -15); raising it past 0 needs the right to,
//   and fails without it. SetMainThreadPriority does the same to the thread whose id is
//   the process's, its main thread.
#include "platform/desktop.h"
#include "platform/host/posix/process_memory.h"
#include "platform/host/process_start.h"

namespace kestrix::posix {

class LinuxProcessServices : public platform::ProcessServices {
 public:
  platform::ProcessRef OpenProcess(uint32_t access, uint32_t pid) override;
  bool ReadMemory(const platform::ProcessRef& process, uint64_t address, void* buffer, size_t size,
                  size_t* done) override;
  bool WriteMemory(const platform::ProcessRef& process, uint64_t address, const void* data,
                   size_t size, size_t* done) override;
  int ProcessBits(const platform::ProcessRef& process) override;
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef& process) override;
  std::vector<platform::ProcessInfo> Processes() override;
  uint32_t WaitForInputIdle(const platform::ProcessRef& process, uint32_t timeoutMs) override;
  platform::StartedProcess StartProcess(const std::string& commandLine, const std::string& folder,
                                        int show) override;
  bool TerminateProcess(const platform::ProcessRef& process, uint32_t exitCode) override;
  uint32_t WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) override;
  uint32_t CurrentProcessId() override;
  bool SetThreadPriority(int priority) override;
  bool SetMainThreadPriority(uint32_t pid, int priority) override;

 private:
  ProcessMemory memory_;
  ProcessStarter starter_;
};

}  // namespace kestrix::posix
