/*
 * Asks Windows for an error number's message, trims its end and falls back to the bare number.
 */
#include "platform/win32/system_error.h"

#include "platform/win32/win32_api.h"

namespace kestrix::win32 {

std::string SystemErrorText(uint32_t error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast and
  // LocalFree. IGNORE_INSERTS leaves placeholders such as %1 unexpanded, as no arguments are
  // passed.
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : std::string();
  if (text) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) message = "Error " + std::to_string(error) + ".";
  return message;
}

}  // namespace kestrix::win32
