#include "platform/host/named_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "base/name_hash.h"

namespace kestrix::posix {

namespace {

bool IsFolder(const char* path) {
  std::error_code error;
  return path != nullptr && path[0] == '/' && std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsFolder(runtime)) return runtime;
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
}

// The user id is part of the name because the temporary folder is shared by all users, and
// a file another user made (mode 0600) could not be opened.
std::filesystem::path LockFilePath(const std::string& name, const std::filesystem::path& folder) {
  return folder / ("kestrix-lock-" + std::to_string(geteuid()) + "-" + NameHashText(name));
}

NamedFileLock::~NamedFileLock() {
  // The file stays: removing it could let a second holder lock a new file of the same name
  // while a first still holds the old one.
  close(fd_);
}

LockAttempt TryLockFile(const std::string& name, const std::filesystem::path& folder) {
  LockAttempt attempt;
  const std::filesystem::path path = LockFilePath(name, folder);
  // O_NOFOLLOW: in a shared folder a planted link must not make us create files elsewhere.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    attempt.error = errno;
    return attempt;
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    attempt.error = errno;
    if (errno == EWOULDBLOCK) attempt.outcome = LockOutcome::Held;
    close(fd);
    return attempt;
  }
  attempt.outcome = LockOutcome::Acquired;
  attempt.lock = std::make_unique<NamedFileLock>(fd);
  return attempt;
}

LockAttempt TryLockFile(const std::string& name) {
  return TryLockFile(name, LockFolder());
}

}  // namespace kestrix::posix
