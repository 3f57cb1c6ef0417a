#include "platform/host/posix/linux_processes.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace kestrix::posix {

namespace {

bool ProcessExists(uint32_t pid) {
  struct stat info {};
  return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

// Win32's thread priorities as nice values; nullopt for a number Win32 refuses too.
std::optional<int> NiceFor(int priority) {
  switch (priority) {
    case -15:
      return 19;
    case -2:
      return 10;
    case -1:
      return 5;
    case 0:
      return 0;
    case 1:
      return -5;
    case 2:
      return -10;
    case 15:
      return -15;
    default:
      return std::nullopt;
  }
}

}  // namespace

platform::ProcessRef LinuxProcessServices::OpenProcess(uint32_t access, uint32_t pid) {
  return memory_.OpenProcess(access, pid);
}

bool LinuxProcessServices::ReadMemory(const platform::ProcessRef& process, uint64_t address,
                                      void* buffer, size_t size, size_t* done) {
  return memory_.ReadMemory(process, address, buffer, size, done);
}

bool LinuxProcessServices::WriteMemory(const platform::ProcessRef& process, uint64_t address,
                                       const void* data, size_t size, size_t* done) {
  return memory_.WriteMemory(process, address, data, size, done);
}

int LinuxProcessServices::ProcessBits(const platform::ProcessRef& process) {
  return memory_.ProcessBits(process);
}

std::vector<platform::ModuleInfo> LinuxProcessServices::Modules(
    const platform::ProcessRef& process) {
  return memory_.Modules(process);
}

std::vector<platform::ProcessInfo> LinuxProcessServices::Processes() {
  return memory_.Processes();
}

uint32_t LinuxProcessServices::WaitForInputIdle(const platform::ProcessRef& process,
                                                uint32_t /*timeoutMs*/) {
  if (!process || !ProcessExists(process->ProcessId())) return platform::kWaitFailed;
  return platform::kWaitIdle;
}

platform::StartedProcess LinuxProcessServices::StartProcess(const std::string& commandLine,
                                                            const std::string& folder,
                                                            int /*show*/) {
  return starter_.Start(commandLine, folder);
}

bool LinuxProcessServices::TerminateProcess(const platform::ProcessRef& process,
                                            uint32_t exitCode) {
  if (!process || !(process->Access() & platform::access::kTerminate)) return false;
  const uint32_t pid = process->ProcessId();
  if (pid == CurrentProcessId()) return false;
  return starter_.Terminate(pid, exitCode);
}

uint32_t LinuxProcessServices::WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs,
                                                 uint32_t& exitCode) {
  return starter_.WaitForExit(pid, timeoutMs, exitCode);
}

uint32_t LinuxProcessServices::CurrentProcessId() {
  return static_cast<uint32_t>(getpid());
}

bool LinuxProcessServices::SetMainThreadPriority(uint32_t pid, int priority) {
  std::optional<int> nice = NiceFor(priority);
  // Linux gives the main thread the process's id; PRIO_PROCESS with a thread id sets that
  // thread alone.
  if (!nice || pid == 0) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), *nice) == 0;
}

bool LinuxProcessServices::SetThreadPriority(int priority) {
  std::optional<int> nice = NiceFor(priority);
  if (!nice) return false;
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, thread, *nice) == 0;
}

}  // namespace kestrix::posix
