#pragma once
// A lock shared by every process of the user: flock on a file in a folder of the user's own.
// The kernel drops the lock when its file is closed, so a holder that dies frees it.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace kestrix::posix {

// The folder for lock files, one per user: "kestrix" in $XDG_RUNTIME_DIR when that names
// a folder, else "kestrix-UID" in the system's temporary folder. Not made by this call.
std::filesystem::path LockFolder();

// Makes the folder (mode 0700) unless it exists; 0 when it is then a folder of this user's
// that nobody else may enter, else the errno that tells why not (EACCES for a link, a file
// or a folder of another user in its place).
int MakeOwnFolder(const std::filesystem::path& folder);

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
// In LockFolder(), made first when it is missing.
LockAttempt TryLockFile(const std::string& name);

}  // namespace kestrix::posix
