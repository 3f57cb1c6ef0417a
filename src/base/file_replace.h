#pragma once
// Replacing a file's whole content safely: the bytes go to a new temporary file in the
// target's folder, are flushed to the disk, and the temporary file is then renamed over
// the target. A reader sees the old file or the new one, never a part of either, and a
// failure at any step leaves the old file (or no file) and no temporary file behind.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kestrix {

enum class ReplaceOutcome {
  Written,
  NotCreated,  // the temporary file could not be created (no folder, no rights)
  Failed,      // writing, flushing or renaming failed
};

// Temporary files are named after the target with ".kxtmp" added, and a number before it
// when that name is taken (a writer of the same file at the same time, or a file left by
// a crash), so two writers never share one temporary file.
ReplaceOutcome ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);
// The same, with the system's reason for a failure in `error` (cleared on success), for
// a message that says why.
ReplaceOutcome ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                     std::error_code& error);

// A file name given as UTF-8 text (the command line, the interface) as a path.
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace kestrix
