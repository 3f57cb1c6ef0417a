// base's system calls on Windows.
#include "base/system_calls.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "base/windows_header.h"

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
    const int written = ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing has met a full disk.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Windows refuses to replace a file while another rename is replacing it, or while it is
// open without delete sharing (access denied or a sharing violation). Such holds are
// short, so the rename is tried again for a bounded time before it counts as failed. A
// folder or a read-only file in the target's place is refused for good.
constexpr auto kRenameRetryTime = std::chrono::seconds(2);

bool HeldForAMoment(const std::filesystem::path& target, DWORD error) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
      error != ERROR_LOCK_VIOLATION) {
    return false;
  }
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

}  // namespace

NewFile WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                     std::error_code& error) {
  const int fd =
      ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int reason = errno;
    error = ErrnoError(reason);
    return reason == EEXIST ? NewFile::NameTaken : NewFile::NotCreated;
  }
  bool ok = WriteAll(fd, bytes) && ::_commit(fd) == 0;
  if (!ok) error = LastError();
  if (::_close(fd) != 0 && ok) {
    error = LastError();
    ok = false;
  }
  return ok ? NewFile::Written : NewFile::NotWritten;
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error) {
  const auto deadline = std::chrono::steady_clock::now() + kRenameRetryTime;
  for (;;) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD code = ::GetLastError();
    error.assign(static_cast<int>(code), std::system_category());
    if (!HeldForAMoment(to, code)) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(1);
  }
}

std::filesystem::path ExecutableFile() {
  // The wide form, so a folder with letters outside the ANSI code page is named right;
  // a longer path than the buffer is asked for again with a larger one.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

std::optional<uint32_t> ResultNumberOf(const std::error_code& error) {
  if (error.category() == std::system_category()) return static_cast<uint32_t>(error.value());
  return std::nullopt;
}

}  // namespace kestrix::system_calls
