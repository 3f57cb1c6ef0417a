#include "platform/host/process_start.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/command_line.h"
#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/win32_errors.h"

extern char** environ;

namespace kestrix::posix {

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

// A program named with a folder is found from this process's current folder, also when
// the child starts in another one.
std::string ProgramPath(const std::string& program1251) {
  fs::path program = FileSystemPath(program1251);
  if (program.has_parent_path() && program.is_relative()) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(program, ignored);
    if (!ignored) program = absolute;
  }
  return Utf8(program);
}

// Owns what posix_spawn needs, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

platform::StartedProcess Failed(uint32_t code) {
  platform::StartedProcess result;
  result.errorCode = code;
  return result;
}

uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 0;
}

// Waits until the process can be reaped or the time is up. A pidfd tells when the
// process ends without polling; where there is none, short polls stand in for it.
void WaitReadable(pid_t pid, uint32_t timeoutMs) {
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
    close(fd);
    return;
  }
  for (uint32_t waited = 0; waited < timeoutMs; ++waited) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return;
    if (info.si_pid == pid) return;
    usleep(1000);
  }
}

}  // namespace

platform::StartedProcess ProcessStarter::Start(const std::string& commandLine,
                                               const std::string& folder) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return Failed(win32::kFileNotFound);
  std::vector<std::string> utf8;
  utf8.push_back(ProgramPath(words[0]));
  for (size_t i = 1; i < words.size(); ++i) utf8.push_back(Cp1251ToUtf8(words[i]));
  std::vector<char*> argv;
  for (std::string& word : utf8) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  std::string folderUtf8;
  if (!folder.empty()) {
    std::error_code error;
    fs::path path = FileSystemPath(folder);
    if (!fs::is_directory(path, error)) return Failed(win32::kDirectory);
    folderUtf8 = Utf8(path);
    posix_spawn_file_actions_addchdir_np(&setup.actions, folderUtf8.c_str());
  }
  std::lock_guard lock(mutex_);
  ReapAllEnded();
  pid_t pid = 0;
  bool searched = utf8[0].find('/') == std::string::npos;
  int error =
      searched
          ? posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ)
          : posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return Failed(win32::FromErrno(error));
  children_[pid] = Child{};
  platform::StartedProcess started;
  started.started = true;
  started.pid = static_cast<uint32_t>(pid);
  return started;
}

bool ProcessStarter::ReapIfEnded(pid_t pid, Child& child) {
  if (child.ended) return true;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  child.ended = true;
  child.exitCode = child.terminatedWith.value_or(ExitCodeOf(status));
  return true;
}

void ProcessStarter::ReapAllEnded() {
  for (auto& [pid, child] : children_) ReapIfEnded(pid, child);
}

uint32_t ProcessStarter::WaitForExit(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  const auto id = static_cast<pid_t>(pid);
  {
    std::lock_guard lock(mutex_);
    auto it = children_.find(id);
    if (it == children_.end()) {
      exitCode = win32::kInvalidHandle;
      return platform::kWaitFailed;
    }
    if (ReapIfEnded(id, it->second)) {
      exitCode = it->second.exitCode;
      return platform::kWaitIdle;
    }
  }
  // The child cannot be reaped by anybody else meanwhile (only this starter reaps its
  // children), so its pid stays valid for the wait.
  if (timeoutMs > 0) WaitReadable(id, timeoutMs);
  std::lock_guard lock(mutex_);
  Child& child = children_[id];
  if (!ReapIfEnded(id, child)) return platform::kWaitTimeout;
  exitCode = child.exitCode;
  return platform::kWaitIdle;
}

bool ProcessStarter::Terminate(uint32_t pid, uint32_t exitCode) {
  if (pid == 0) return false;
  std::lock_guard lock(mutex_);
  const auto id = static_cast<pid_t>(pid);
  auto it = children_.find(id);
  if (it != children_.end()) {
    if (it->second.ended) return false;
    it->second.terminatedWith = exitCode;
  }
  return kill(id, SIGKILL) == 0;
}

}  // namespace kestrix::posix
