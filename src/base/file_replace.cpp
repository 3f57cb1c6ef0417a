#include "base/file_replace.h"

#include <string>
#include <system_error>

#include "base/system_calls.h"

namespace kestrix {

namespace {

namespace fs = std::filesystem;
using system_calls::NewFile;

// Enough tries to step past leftovers of earlier crashes and every concurrent writer.
constexpr int kNameTries = 1000;

fs::path TemporaryName(const fs::path& target, int attempt) {
  fs::path name = target;
  if (attempt > 0) name += "." + std::to_string(attempt);
  name += ".kxtmp";
  return name;
}

// Writes the bytes into a new temporary file that nobody else has open; `temporary`
// names it when it was created.
NewFile WriteTemporary(const fs::path& target, std::string_view bytes, fs::path& temporary,
                       std::error_code& error) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    temporary = TemporaryName(target, attempt);
    const NewFile outcome = system_calls::WriteNewFile(temporary, bytes, error);
    if (outcome != NewFile::NameTaken) return outcome;
  }
  return NewFile::NotCreated;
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
  const NewFile outcome = WriteTemporary(target, bytes, temporary, error);
  if (outcome == NewFile::NotCreated) return ReplaceOutcome::NotCreated;
  if (outcome == NewFile::Written && system_calls::RenameOver(temporary, target, error)) {
    return ReplaceOutcome::Written;
  }
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return ReplaceOutcome::Failed;
}

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace kestrix
