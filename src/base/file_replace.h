#pragma once
// Replacing a whole file without ever leaving it half written: the new content goes to a
// temporary file beside the target, is flushed to the disk, and is then renamed over the
// target. A reader sees the old file or the new one; a failure on the way (a full disk, a
// folder that cannot be written) leaves the old file as it was.
#include <filesystem>
#include <string_view>

namespace kestrix {

enum class ReplaceOutcome {
  Written,
  NotCreated,  // the temporary file could not be created; nothing was touched
  Failed,      // writing or renaming failed; the temporary file was removed
};

ReplaceOutcome ReplaceFileAtomically(const std::filesystem::path& target, std::string_view content);

// The temporary file that ReplaceFileAtomically writes beside `target`: its name with
// ".kxtmp" and the process number added.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// A file name given as UTF-8 text (the command line, the interface) as a path.
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace kestrix
