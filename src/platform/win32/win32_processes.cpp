// Processes: handles opened with the rights asked for, memory of other processes, module
// and process snapshots, starting and ending programs.
#include "platform/win32/win32_api.h"
//
#include <tlhelp32.h>

#include <limits>
#include <vector>

#include "platform/win32/scoped_handles.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

using platform::ProcessRef;

namespace {

class Win32Process final : public platform::ProcessHandle {
 public:
  Win32Process(uint32_t pid, uint32_t access, UniqueHandle handle)
      : pid_(pid), access_(access), handle_(std::move(handle)) {}
  uint32_t ProcessId() const override { return pid_; }
  uint32_t Access() const override { return access_; }
  HANDLE get() const { return handle_.get(); }

 private:
  uint32_t pid_;
  uint32_t access_;
  UniqueHandle handle_;
};

// The system handle of one of our processes; null for a null reference or a handle of
// another back-end.
HANDLE HandleOf(const ProcessRef& process) {
  auto* own = dynamic_cast<const Win32Process*>(process.get());
  return own ? own->get() : nullptr;
}

// An address this build's pointers cannot hold (above 4 GB in a 32-bit build) is refused.
bool FitsPointer(uint64_t address) {
  return address <= std::numeric_limits<uintptr_t>::max();
}

// A module snapshot can fail with ERROR_BAD_LENGTH while the process is loading modules;
// the documented answer is to take it again.
UniqueHandle ModuleSnapshot(uint32_t pid) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
    if (snapshot || ::GetLastError() != ERROR_BAD_LENGTH) return snapshot;
  }
  return {};
}

bool IsWow64(HANDLE process, bool& wow64) {
  BOOL answer = FALSE;
  if (!::IsWow64Process(process, &answer)) return false;
  wow64 = answer != 0;
  return true;
}

}  // namespace

ProcessRef Win32Desktop::OpenProcess(uint32_t access, uint32_t pid) {
  UniqueHandle handle(::OpenProcess(access, FALSE, pid));
  if (!handle) return nullptr;
  return std::make_shared<Win32Process>(pid, access, std::move(handle));
}

bool Win32Desktop::ReadMemory(const ProcessRef& process, uint64_t address, void* buffer,
                              size_t size, size_t* done) {
  SIZE_T copied = 0;
  HANDLE h = HandleOf(process);
  bool ok = h && FitsPointer(address) &&
            ::ReadProcessMemory(h, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)),
                                buffer, size, &copied);
  if (done) *done = copied;
  return ok && copied == size;
}

bool Win32Desktop::WriteMemory(const ProcessRef& process, uint64_t address, const void* data,
                               size_t size, size_t* done) {
  SIZE_T copied = 0;
  HANDLE h = HandleOf(process);
  bool ok = h && FitsPointer(address) &&
            ::WriteProcessMemory(h, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(address)), data,
                                 size, &copied);
  if (done) *done = copied;
  return ok && copied == size;
}

// A process under WOW64 is 32-bit. Otherwise it has the system's width: 64 when this
// 64-bit program runs, or when this 32-bit program itself runs under WOW64.
int Win32Desktop::ProcessBits(const ProcessRef& process) {
  HANDLE h = HandleOf(process);
  bool wow64 = false;
  if (!h || !IsWow64(h, wow64)) return 0;
  if (wow64) return 32;
  if constexpr (sizeof(void*) == 8) return 64;
  bool selfWow64 = false;
  if (!IsWow64(::GetCurrentProcess(), selfWow64)) return 0;
  return selfWow64 ? 64 : 32;
}

std::vector<platform::ModuleInfo> Win32Desktop::Modules(const ProcessRef& process) {
  std::vector<platform::ModuleInfo> modules;
  if (!HandleOf(process)) return modules;
  UniqueHandle snapshot = ModuleSnapshot(process->ProcessId());
  if (!snapshot) return modules;
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Module32First(snapshot.get(), &entry); more;
       more = ::Module32Next(snapshot.get(), &entry)) {
    // The entry point is not read here (it sits in the module's headers): 0, unknown.
    modules.push_back({entry.szModule, reinterpret_cast<uintptr_t>(entry.modBaseAddr),
                       entry.modBaseSize, entry.szExePath, 0});
  }
  return modules;
}

std::vector<platform::ProcessInfo> Win32Desktop::Processes() {
  std::vector<platform::ProcessInfo> processes;
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
       more = ::Process32Next(snapshot.get(), &entry)) {
    processes.push_back({entry.th32ProcessID, entry.szExeFile});
  }
  return processes;
}

uint32_t Win32Desktop::WaitForInputIdle(const ProcessRef& process, uint32_t timeoutMs) {
  HANDLE h = HandleOf(process);
  if (!h) return platform::kWaitFailed;
  DWORD result = ::WaitForInputIdle(h, timeoutMs);
  if (result == 0) return platform::kWaitIdle;
  if (result == WAIT_TIMEOUT) return platform::kWaitTimeout;
  return platform::kWaitFailed;
}

// CreateProcessA may write into its command line, so it gets a copy; the folder is the
// child's working folder only (an empty one keeps ours). The child's process handle is
// kept until its end has been seen.
platform::StartedProcess Win32Desktop::StartProcess(const std::string& commandLine,
                                                    const std::string& folder, int show) {
  std::vector<char> command(commandLine.begin(), commandLine.end());
  command.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return {false, 0, static_cast<uint32_t>(::GetLastError())};
  }
  UniqueHandle thread(info.hThread);
  children_.Keep(info.dwProcessId, info.hProcess);
  return {true, info.dwProcessId, 0};
}

uint32_t Win32Desktop::WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  return children_.WaitForEnd(pid, timeoutMs, exitCode);
}

uint32_t Win32Desktop::CurrentProcessId() {
  return ::GetCurrentProcessId();
}

bool Win32Desktop::TerminateProcess(const ProcessRef& process, uint32_t exitCode) {
  HANDLE h = HandleOf(process);
  return h && ::TerminateProcess(h, exitCode) != 0;
}

bool Win32Desktop::SetMainThreadPriority(uint32_t pid, int priority) {
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  // The snapshot lists a process's threads oldest first, so its first is the main thread.
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    UniqueHandle thread(::OpenThread(THREAD_SET_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    return thread && ::SetThreadPriority(thread.get(), priority) != 0;
  }
  return false;
}

bool Win32Desktop::SetThreadPriority(int priority) {
  return ::SetThreadPriority(::GetCurrentThread(), priority) != 0;
}

}  // namespace kestrix::win32
