// platform/host/process_start.h for Windows builds of the simulated desktop: programs
// start with CreateProcessA (no shell; the command line goes to the program as it is, in
// the system's ANSI code page), and the starter keeps each child's process handle until
// the starter ends, so a child's pid cannot be reused while it may still be asked for.

#include "platform/host/process_start.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/file_paths.h"
#include "base/win32_errors.h"

#include "base/windows_header.h"

namespace kestrix::posix {

namespace {

// The handles of every starter's children, by pid: the header keeps no handles.
struct ChildHandles {
  std::mutex mutex;
  std::map<uint32_t, HANDLE> byPid;
};

ChildHandles& Handles() {
  static ChildHandles* handles = new ChildHandles;  // lives to the process's end
  return *handles;
}

HANDLE HandleOf(uint32_t pid) {
  ChildHandles& handles = Handles();
  std::lock_guard lock(handles.mutex);
  auto it = handles.byPid.find(pid);
  return it == handles.byPid.end() ? nullptr : it->second;
}

platform::StartedProcess Failed(uint32_t code) {
  platform::StartedProcess result;
  result.errorCode = code;
  return result;
}

}  // namespace

platform::StartedProcess ProcessStarter::Start(const std::string& commandLine,
                                               const std::string& folder) {
  if (commandLine.find_first_not_of(' ') == std::string::npos) {
    return Failed(win32::kFileNotFound);
  }
  if (!folder.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(FileSystemPath(folder), error)) {
      return Failed(win32::kDirectory);
    }
  }
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return Failed(static_cast<uint32_t>(GetLastError()));
  }
  CloseHandle(info.hThread);
  {
    ChildHandles& handles = Handles();
    std::lock_guard lock(handles.mutex);
    handles.byPid[info.dwProcessId] = info.hProcess;
  }
  std::lock_guard lock(mutex_);
  children_[static_cast<pid_t>(info.dwProcessId)] = Child{};
  platform::StartedProcess started;
  started.started = true;
  started.pid = info.dwProcessId;
  return started;
}

uint32_t ProcessStarter::WaitForExit(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (children_.find(static_cast<pid_t>(pid)) == children_.end()) {
      exitCode = win32::kInvalidHandle;
      return platform::kWaitFailed;
    }
  }
  HANDLE process = HandleOf(pid);
  DWORD waited = WaitForSingleObject(process, timeoutMs);
  if (waited == WAIT_TIMEOUT) return platform::kWaitTimeout;
  DWORD code = 0;
  if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) {
    exitCode = static_cast<uint32_t>(GetLastError());
    return platform::kWaitFailed;
  }
  exitCode = code;
  return platform::kWaitIdle;
}

bool ProcessStarter::Terminate(uint32_t pid, uint32_t exitCode) {
  if (pid == 0) return false;
  HANDLE process = HandleOf(pid);
  if (process != nullptr) {
    return TerminateProcess(process, exitCode) != 0;
  }
  HANDLE other = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  if (other == nullptr) return false;
  bool ended = TerminateProcess(other, exitCode) != 0;
  CloseHandle(other);
  return ended;
}

}  // namespace kestrix::posix
