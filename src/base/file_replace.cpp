#include "base/file_replace.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>

#include <chrono>

#include "base/windows_header.h"
#else
#include <unistd.h>
#endif

namespace kestrix {

namespace {

namespace fs = std::filesystem;

// Enough tries to step past leftovers of earlier crashes and every concurrent writer.
constexpr int kNameTries = 1000;

#ifdef _WIN32
int OpenNew(const fs::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
bool FlushToDisk(int fd) {
  return _commit(fd) == 0;
}
int CloseFile(int fd) {
  return _close(fd);
}
// Windows refuses to replace a file while another rename is replacing it, or while it is
// open without delete sharing (access denied or a sharing violation). Such holds are
// short, so the rename is tried again for a bounded time before it counts as failed. A
// folder or a read-only file in the target's place is refused for good.
constexpr auto kRenameRetryTime = std::chrono::seconds(2);
bool HeldForAMoment(const fs::path& target, DWORD error) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
      error != ERROR_LOCK_VIOLATION) {
    return false;
  }
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}
bool RenameOver(const fs::path& from, const fs::path& to, std::error_code& reason) {
  const auto deadline = std::chrono::steady_clock::now() + kRenameRetryTime;
  for (;;) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = ::GetLastError();
    reason.assign(static_cast<int>(error), std::system_category());
    if (!HeldForAMoment(to, error)) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(1);
  }
}
#else
bool RenameOver(const fs::path& from, const fs::path& to, std::error_code& reason) {
  fs::rename(from, to, reason);
  return !reason;
}
int OpenNew(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, size_t size) {
  return ::write(fd, data, size);
}
bool FlushToDisk(int fd) {
  return ::fsync(fd) == 0;
}
int CloseFile(int fd) {
  return ::close(fd);
}
#endif

fs::path TemporaryName(const fs::path& target, int attempt) {
  fs::path name = target;
  if (attempt > 0) name += "." + std::to_string(attempt);
  name += ".kxtmp";
  return name;
}

// Creates a temporary file that nobody else has open; -1 when none can be created.
int CreateTemporary(const fs::path& target, fs::path& temporary) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    temporary = TemporaryName(target, attempt);
    const int fd = OpenNew(temporary);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = WriteSome(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing has met a full disk.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

ReplaceOutcome ReplaceFileAtomically(const fs::path& target, std::string_view bytes) {
  std::error_code ignored;
  return ReplaceFileAtomically(target, bytes, ignored);
}

ReplaceOutcome ReplaceFileAtomically(const fs::path& target, std::string_view bytes,
                                     std::error_code& error) {
  error.clear();
  fs::path temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) {
    error = LastError();
    return ReplaceOutcome::NotCreated;
  }
  bool ok = WriteAll(fd, bytes) && FlushToDisk(fd);
  if (!ok) error = LastError();
  if (CloseFile(fd) != 0 && ok) {
    error = LastError();
    ok = false;
  }
  if (ok && RenameOver(temporary, target, error)) return ReplaceOutcome::Written;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return ReplaceOutcome::Failed;
}

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace kestrix
