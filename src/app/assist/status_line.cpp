/*
 * Follows two pointers in the client's memory and returns the short text at the end of them. Each
 * step counts only when the full size was read.
 */
#include "app/assist/status_line.h"

#include <cstring>

namespace kestrix::assist {
namespace {

constexpr size_t kLineBytes = 16;

bool ReadExactly(platform::ProcessServices& processes, const platform::ProcessRef& process,
                 uint64_t address, void* buffer, size_t size) {
  size_t done = 0;
  return processes.ReadMemory(process, address, buffer, size, &done) && done == size;
}

}  // namespace

std::optional<std::string> ReadStatusLine(platform::ProcessServices& processes,
                                          const platform::ProcessRef& process, uint64_t address) {
  uint32_t first = 0, second = 0;
  char bytes[kLineBytes] = {};
  // The order matters: each read supplies the address for the next, and the first short one stops
  // the chain.
  if (!ReadExactly(processes, process, address, &first, sizeof first) ||
      !ReadExactly(processes, process, first, &second, sizeof second) ||
      !ReadExactly(processes, process, second, bytes, sizeof bytes)) {
    return std::nullopt;
  }
  // The length is bounded because a line that fills all 16 bytes has no NUL among them.
  return std::string(bytes, strnlen(bytes, sizeof bytes));
}

}  // namespace kestrix::assist
