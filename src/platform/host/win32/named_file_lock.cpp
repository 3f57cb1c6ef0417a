// The cross-process lock of platform/host/named_file_lock.h for Windows builds of the
// simulated desktop: an exclusive byte-range lock (LockFileEx) on a file in the user's
// temporary folder. Windows drops the lock when the file's handle is closed, so a holder
// that dies frees it, as flock does on Linux.
#include "platform/host/named_file_lock.h"

#include <io.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "base/windows_header.h"

#include "base/name_hash.h"

namespace kestrix::posix {

// The temporary folder of a Windows user is the user's own, so no user id is needed.
std::filesystem::path LockFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path(".") : temp;
}

std::filesystem::path LockFilePath(const std::string& name, const std::filesystem::path& folder) {
  return folder / ("kestrix-lock-" + NameHashText(name));
}

NamedFileLock::~NamedFileLock() {
  // Closing the handle releases the byte range; the file stays for the same reason as on
  // Linux (a second holder must never lock a new file of the name).
  _close(fd_);
}

LockAttempt TryLockFile(const std::string& name, const std::filesystem::path& folder) {
  LockAttempt attempt;
  const std::filesystem::path path = LockFilePath(name, folder);
  int fd =
      _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_NOINHERIT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    attempt.error = errno;
    return attempt;
  }
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    DWORD error = GetLastError();
    attempt.error = static_cast<int>(error);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      attempt.outcome = LockOutcome::Held;
    }
    _close(fd);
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
