#pragma once
// Starting programs on a POSIX system without a shell, waiting for them and ending them,
// for the desktops that run real programs.
//
// A command line is split into the program and its arguments by the rules of
// base/command_line.h, and the program is started with posix_spawn: a program path with
// a folder in it (backslashes count as separators) is taken relative to this process's
// current folder, a bare name is searched along PATH. The child's working folder is set
// for the child alone (the starting process never changes its own), the child gets
// only standard input, output and error of this process, and its signal mask and signal
// handlers are reset.
//
// Results and failures carry the numbers of the script's own desktop: a missing program
// is error 2, a working folder that is no folder error 267, a file that is no program
// error 193. A child ended by a signal reports 128 + the signal as its exit code, except
// after Terminate, when it reports the exit code Terminate was given.
//
// Children are reaped when somebody waits for them or when a later start finds them
// ended, so none stays a zombie for long; only children of this starter are reaped.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace kestrix::posix {

class ProcessStarter {
 public:
  // commandLine and folder are code page 1251; an empty folder keeps the current one.
  platform::StartedProcess Start(const std::string& commandLine, const std::string& folder);

  // Waits up to timeoutMs for the child to end. kWaitIdle when it has ended (exitCode
  // holds its exit code), kWaitTimeout while it runs, kWaitFailed for a process that is
  // no child of this starter (exitCode holds error 6, an invalid handle).
  uint32_t WaitForExit(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode);

  // Ends a process at once (SIGKILL); a child of this starter then reports exitCode.
  bool Terminate(uint32_t pid, uint32_t exitCode);

 private:
  struct Child {
    bool ended = false;
    uint32_t exitCode = 0;
    std::optional<uint32_t> terminatedWith;
  };
  // Expects mutex_ held; true when the child has ended (now or before).
  bool ReapIfEnded(pid_t pid, Child& child);
  void ReapAllEnded();

  std::mutex mutex_;
  std::map<pid_t, Child> children_;
};

}  // namespace kestrix::posix
