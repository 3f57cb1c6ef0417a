#pragma once
// A lock shared by every process of the user: flock on a file in the runtime folder.
// The kernel drops the lock when its file is closed, so a holder that dies frees it.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace kestrix::posix {

// The folder for lock files: $XDG_RUNTIME_DIR when it names a folder, else the system's
// temporary folder.
std::filesystem::path LockFolder();

// The lock file of a name inside folder. The name never becomes part of the path (only a
// hash of its bytes does), so no name can reach outside the folder.
std::filesystem::path LockFilePath(const std::string& name, const std::filesystem::path& folder);

class NamedFileLock : public platform::NamedLock {
 public:
  explicit NamedFileLock(int fd) : fd_(fd) {}
  ~NamedFileLock() override;
  NamedFileLock(const NamedFileLock&) = delete;
  NamedFileLock& operator=(const NamedFileLock&) = delete;

 private:
  int fd_;
};

enum class LockOutcome { Acquired, Held, Failed };

struct LockAttempt {
  LockOutcome outcome = LockOutcome::Failed;
  std::unique_ptr<NamedFileLock> lock;  // set when Acquired
  int error = 0;                        // errno when Failed
};

// Never waits. Two attempts of one process exclude each other as well: each opens the file
// anew, and flock locks belong to the open file.
LockAttempt TryLockFile(const std::string& name, const std::filesystem::path& folder);
LockAttempt TryLockFile(const std::string& name);

}  // namespace kestrix::posix
