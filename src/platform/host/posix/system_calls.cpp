// base's system calls on POSIX systems (Linux first).
#include "base/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrix::system_calls {

namespace {

std::error_code ErrnoError(int number) {
  return {number, std::generic_category()};
}

std::error_code LastError() {
  return ErrnoError(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing has met a full disk.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

NewFile WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                     std::error_code& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int reason = errno;
    error = ErrnoError(reason);
    return reason == EEXIST ? NewFile::NameTaken : NewFile::NotCreated;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) error = LastError();
  if (::close(fd) != 0 && ok) {
    error = LastError();
    ok = false;
  }
  return ok ? NewFile::Written : NewFile::NotWritten;
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error) {
  std::filesystem::rename(from, to, error);
  return !error;
}

std::filesystem::path ExecutableFile() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::optional<uint32_t> ResultNumberOf(const std::error_code&) {
  // The system's category holds errno values here; the caller translates them.
  return std::nullopt;
}

}  // namespace kestrix::system_calls
