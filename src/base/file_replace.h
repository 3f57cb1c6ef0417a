#pragma once
// Replacing a file's whole contents so that a reader, or a failure half-way, never sees
// a half-written file: the text goes to a temporary file beside the target, which is
// flushed and then renamed over the target.
#include <filesystem>
#include <string_view>

namespace kestrix {

enum class ReplaceOutcome { Written, NotCreated, Failed };

// NotCreated: the temporary file could not be created (a missing folder, no rights);
// Failed: writing or renaming failed. In both cases the target is left as it was and no
// temporary file is left behind.
ReplaceOutcome ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kestrix
