#include "base/file_replace.h"

#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace kestrix {

namespace fs = std::filesystem;

namespace {

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// Flushes the C library's buffer and then the system's, so that the rename below never
// makes a file current whose bytes are still only in memory.
bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

// Writes and closes the file; false when any step fails.
bool WriteAndClose(std::FILE* file, std::string_view content) {
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  ok = FlushToDisk(file) && ok;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

// The process number in the name keeps two programs that save the same file at once from
// writing into one temporary file.
fs::path TemporaryPathFor(const fs::path& target) {
  fs::path temporary = target;
#ifdef _WIN32
  temporary += ".kxtmp" + std::to_string(_getpid());
#else
  temporary += ".kxtmp" + std::to_string(getpid());
#endif
  return temporary;
}

ReplaceOutcome ReplaceFileAtomically(const fs::path& target, std::string_view content) {
  const fs::path temporary = TemporaryPathFor(target);
  std::FILE* file = OpenForWriting(temporary);
  if (!file) return ReplaceOutcome::NotCreated;
  std::error_code ignored;
  if (!WriteAndClose(file, content)) {
    fs::remove(temporary, ignored);
    return ReplaceOutcome::Failed;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (!error) return ReplaceOutcome::Written;
  fs::remove(temporary, ignored);
  return ReplaceOutcome::Failed;
}

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace kestrix
