#pragma once
// The client's last message line as the login threads and the page watcher read it: a
// pointer at the version's last-message address, a pointer at that, and 16 bytes there
// as single-byte text up to the first NUL.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace kestrix::assist {

// Absent when any of the three reads comes up short.
std::optional<std::string> ReadStatusLine(platform::ProcessServices& processes,
                                          const platform::ProcessRef& process, uint64_t address);

}  // namespace kestrix::assist
