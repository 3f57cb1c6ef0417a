#pragma once
// The system's own words for a Win32 error number, as the failed call would show them to
// the user: in the user's language, in the ANSI code page.
#include <cstdint>
#include <string>

namespace kestrix::win32 {

// The message for an error number, without its line break; "Error N." where the system
// has no text for it.
std::string SystemErrorText(uint32_t error);

}  // namespace kestrix::win32
