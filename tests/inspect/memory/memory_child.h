#pragma once
// Starts the memory test child (memory_child.cpp) and talks to it over its standard input
// and output. The child is this process's own descendant, which even a strict ptrace
// policy lets a process read.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

extern char** environ;

namespace kestrix::testing {

class MemoryChild {
 public:
  // Another program that speaks the same lines may be started instead, with one argument.
  explicit MemoryChild(const char* program = KESTRIX_MEMORY_CHILD, const char* argument = nullptr) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild_ = fdopen(in[1], "w");
    fromChild_ = fdopen(out[0], "r");
    if (spawned != 0) {
      pid_ = 0;
      return;
    }
    std::istringstream first(ReadLine());
    first >> reportedPid >> std::hex >> address >> base >> entry;
  }
  ~MemoryChild() {
    if (toChild_) std::fclose(toChild_);  // the child ends when its input ends
    if (fromChild_) std::fclose(fromChild_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  MemoryChild(const MemoryChild&) = delete;
  MemoryChild& operator=(const MemoryChild&) = delete;

  bool Started() const { return pid_ > 0 && reportedPid == pid_ && address != 0; }
  uint32_t Pid() const { return static_cast<uint32_t>(pid_); }
  // The child's known bytes in hexadecimal, as the child itself sees them.
  std::string Show() {
    std::fputs("show\n", toChild_);
    std::fflush(toChild_);
    return ReadLine();
  }

  int reportedPid = 0;
  uint64_t address = 0;  // of the 32 known bytes
  uint64_t base = 0;     // the lowest address the child's executable is mapped at
  uint64_t entry = 0;

 private:
  std::string ReadLine() {
    char buffer[256] = {};
    if (!fromChild_ || !std::fgets(buffer, sizeof buffer, fromChild_)) return "";
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  pid_t pid_ = 0;
  FILE* toChild_ = nullptr;
  FILE* fromChild_ = nullptr;
};

}  // namespace kestrix::testing
