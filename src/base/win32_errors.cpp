#include "base/win32_errors.h"

#include <cerrno>
#include <map>

#include "base/system_calls.h"

namespace kestrix::win32 {

uint32_t FromErrno(int error) {
  switch (error) {
    case 0:
      return kSuccess;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    // Several errnos share one code, so the mapping cannot be turned back: these four all come out
    // as 5.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case EEXIST:
      return kAlreadyExists;
    case EINVAL:
      return kInvalidParameter;
    case ENOSPC:
      return kDiskFull;
    case ENOTEMPTY:
      return kDirNotEmpty;
    case ENOEXEC:
      return kBadExeFormat;
    case ENAMETOOLONG:
      return kFilenameTooLong;
    case ENOSYS:
    case ENOTSUP:
      return kNotSupported;
    default:
      // An errno without a case still gives a nonzero code, 31, so a failure cannot pass for
      // kSuccess.
      return kGenFailure;
  }
}

uint32_t FromErrnoForPath(int error, bool folderOfPathExists) {
  // Only ENOENT looks at the flag: it gives 3 with the folder missing and 2 with it present.
  // ENOTDIR gives 3 either way.
  if (error == ENOENT && !folderOfPathExists) return kPathNotFound;
  return FromErrno(error);
}

uint32_t FromErrorCodeForPath(const std::error_code& error, bool folderOfPathExists) {
  if (const std::optional<uint32_t> number = system_calls::ResultNumberOf(error)) return *number;
  return FromErrnoForPath(error.value(), folderOfPathExists);
}

std::string Describe(uint32_t code) {
  static const std::map<uint32_t, std::string> kTexts = {
      {kSuccess, "The operation succeeded."},
      {kFileNotFound, "There is no such file."},
      {kPathNotFound, "There is no such path."},
      {kAccessDenied, "Access was refused."},
      {kInvalidHandle, "The handle is not valid."},
      {kNotSameDevice, "The file cannot be moved to another drive."},
      {kGenFailure, "The device or system reported a failure."},
      {kSharingViolation, "The file is in use by another process."},
      {kNotSupported, "This is not supported here."},
      {kFileExists, "The file already exists."},
      {kInvalidParameter, "A parameter is not valid."},
      {kDiskFull, "There is not enough space on the disk."},
      {kInvalidName, "The file name is not valid."},
      {kDirNotEmpty, "The folder is not empty."},
      {kAlreadyExists, "The file or folder already exists."},
      {kBadExeFormat, "The file is no program that can be started."},
      {kFilenameTooLong, "The file name is too long."},
      {kStillActive, "The process is still running."},
      {kDirectory, "The name is not a folder."},
  };
  auto it = kTexts.find(code);
  // A code without a text still shows its number: 1234 gives "Error 1234."
  return it != kTexts.end() ? it->second : "Error " + std::to_string(code) + ".";
}

}  // namespace kestrix::win32
