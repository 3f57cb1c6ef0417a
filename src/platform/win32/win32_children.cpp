/*
 * Keeps a map from process id to an open handle or, once the end is seen, to the exit code alone.
 * Keep adds entries and WaitForEnd reads them, both using SeenEnded to swap a handle for its code.
 * The mutex guards the map, and entries stay until destruction, so repeated waits get the same
 * code.
 */
#include "platform/win32/win32_children.h"

#include "base/win32_errors.h"
#include "base/windows_header.h"
#include "platform/desktop.h"

namespace kestrix::win32 {

StartedChildren::~StartedChildren() {
  for (auto& [pid, child] : children_) {
    if (child.process) ::CloseHandle(child.process);
  }
}

bool StartedChildren::SeenEnded(Child& child) {
  if (!child.process) return true;
  DWORD code = 0;
  // The zero timeout only polls. The exit code alone could not tell, since 259 is reported for a
  // running process and may also be a real exit code.
  if (::WaitForSingleObject(child.process, 0) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(child.process, &code))
    return false;
  child.exitCode = code;
  ::CloseHandle(child.process);
  child.process = nullptr;
  return true;
}

void StartedChildren::Keep(uint32_t pid, void* process) {
  std::lock_guard lock(mutex_);
  for (auto& [other, child] : children_) SeenEnded(child);
  Child& child = children_[pid];
  if (child.process) ::CloseHandle(child.process);
  child = {process, 0};
}

// The wait itself runs without the lock, on a handle of its own, so that other scripts
// can start and wait for programs meanwhile.
uint32_t StartedChildren::WaitForEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  HANDLE own = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = children_.find(pid);
    if (it == children_.end()) {
      exitCode = kInvalidHandle;
      return platform::kWaitFailed;
    }
    if (SeenEnded(it->second)) {
      exitCode = it->second.exitCode;
      return platform::kWaitIdle;
    }
    // The duplicate stays valid if another thread's SeenEnded closes the stored handle during the
    // wait.
    if (!::DuplicateHandle(::GetCurrentProcess(), it->second.process, ::GetCurrentProcess(), &own,
                           0, FALSE, DUPLICATE_SAME_ACCESS)) {
      exitCode = static_cast<uint32_t>(::GetLastError());
      return platform::kWaitFailed;
    }
  }
  const DWORD waited = ::WaitForSingleObject(own, timeoutMs);
  ::CloseHandle(own);
  if (waited == WAIT_TIMEOUT) return platform::kWaitTimeout;
  std::lock_guard lock(mutex_);
  // The lookup is repeated because the map was unlocked; if another thread already recorded the
  // end, SeenEnded returns true at once.
  auto it = children_.find(pid);
  if (it != children_.end() && SeenEnded(it->second)) {
    exitCode = it->second.exitCode;
    return platform::kWaitIdle;
  }
  exitCode = static_cast<uint32_t>(::GetLastError());
  return platform::kWaitFailed;
}

}  // namespace kestrix::win32
