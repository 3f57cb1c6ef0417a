#pragma once
// Result codes of file and program operations, in the system's numbers that scripts read
// from errorlevel on every platform. A POSIX errno is translated here, so a script sees
// the same code for a missing file on Linux as on its own desktop.
#include <cstdint>
#include <string>
#include <system_error>

namespace kestrix::win32 {

inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kNotSameDevice = 17;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kNotSupported = 50;
inline constexpr uint32_t kFileExists = 80;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kDiskFull = 112;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kDirNotEmpty = 145;
inline constexpr uint32_t kAlreadyExists = 183;
inline constexpr uint32_t kBadExeFormat = 193;
inline constexpr uint32_t kFilenameTooLong = 206;
inline constexpr uint32_t kStillActive = 259;
inline constexpr uint32_t kDirectory = 267;  // the name is no folder
inline constexpr uint32_t kGenFailure = 31;

// The code for an errno of a call on a path. ENOENT is "file not found" when the folder
// the path lies in exists and "path not found" when it does not, as the system tells the
// two apart.
uint32_t FromErrno(int error);
uint32_t FromErrnoForPath(int error, bool folderOfPathExists);
// The same for a std::filesystem error, whose value is an errno, except on Windows where
// the system's category carries the Win32 code itself.
uint32_t FromErrorCodeForPath(const std::error_code& error, bool folderOfPathExists);

// A short description of a code, in English, for log lines.
std::string Describe(uint32_t code);

}  // namespace kestrix::win32
