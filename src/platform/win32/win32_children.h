#pragma once
// The programs a desktop started, each kept open until its end has been seen: a program
// that ends at once still gives its exit code to a wait that comes later, and its process
// id cannot be reused by another program meanwhile.
#include <cstdint>
#include <map>
#include <mutex>

namespace kestrix::win32 {

class StartedChildren {
 public:
  StartedChildren() = default;
  ~StartedChildren();
  StartedChildren(const StartedChildren&) = delete;
  StartedChildren& operator=(const StartedChildren&) = delete;

  // Takes over the process handle of a child just started. Children that have ended
  // meanwhile give their handles back here, keeping their exit codes.
  void Keep(uint32_t pid, void* process);

  // As Desktop::WaitForProcessEnd: kWaitIdle with the exit code once the child has ended,
  // kWaitTimeout while it runs, kWaitFailed (error 6, an invalid handle) for a process this
  // desktop did not start.
  uint32_t WaitForEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode);

 private:
  struct Child {
    void* process = nullptr;  // null once the end has been seen
    uint32_t exitCode = 0;
  };
  // Expects mutex_ held: closes the handle of a child found ended, keeping its code.
  static bool SeenEnded(Child& child);

  std::mutex mutex_;
  std::map<uint32_t, Child> children_;
};

}  // namespace kestrix::win32
