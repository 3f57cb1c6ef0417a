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
  if (IsFolder(runtime)) return std::filesystem::path(runtime) / "kestrix";
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return temp / ("kestrix-" + std::to_string(geteuid()));
}

int MakeOwnFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return errno;
  // lstat, not stat: a link planted in the shared temporary folder is refused, not followed.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return EACCES;
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && chmod(folder.c_str(), S_IRWXU) != 0) {
    return errno;
  }
  return 0;
}

std::filesystem::path LockFilePath(const std::string& name, const std::filesystem::path& folder) {
  return folder / ("kestrix-lock-" + NameHashText(name));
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
  const std::filesystem::path folder = LockFolder();
  if (int error = MakeOwnFolder(folder); error != 0) {
    LockAttempt attempt;
    attempt.error = error;
    return attempt;
  }
  return TryLockFile(name, folder);
}

}  // namespace kestrix::posix
