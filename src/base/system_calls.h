#pragma once
// The few calls of base whose form differs between systems. They are declared here and
// defined once a system, in platform/host/posix/system_calls.cpp and
// platform/host/win32/system_calls.cpp; the build compiles the one of the system it builds
// for into kestrix_system_calls, which base links. Everything else of base is the same
// code everywhere.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace kestrix::system_calls {

enum class NewFile {
  Written,     // created, written whole and flushed to the disk
  NameTaken,   // a file of that name exists; nothing was touched
  NotCreated,  // it could not be created (no folder, no rights)
  NotWritten,  // created, but writing, flushing or closing failed; the file stays
};

// Creates `path`, which must not exist yet, writes `bytes` into it and flushes them to the
// disk. `error` gets the system's reason when the outcome is not Written.
NewFile WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                     std::error_code& error);

// Renames `from` over `to` in one step, replacing a file of that name.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error);

// The file of the running program; empty when the system does not say.
std::filesystem::path ExecutableFile();

// The broken-down local time of a moment, safe to call from any thread.
std::tm LocalTime(std::time_t time);

// The result number of the script's own desktop that `error` already carries: the
// system's category there holds those numbers. Nothing where it holds errno values.
std::optional<uint32_t> ResultNumberOf(const std::error_code& error);

}  // namespace kestrix::system_calls
