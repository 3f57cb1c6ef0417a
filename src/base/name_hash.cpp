/*
 * Hashes a name with wrapping 64-bit arithmetic and writes it as text of fixed length.
 */
#include "base/name_hash.h"

#include <cstdint>

namespace kestrix {

std::string NameHashText(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  // Unsigned bytes keep values from 0x80 up from sign-extending into the hash's upper bits.
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = kDigits[hash & 15];
  return text;
}

}  // namespace kestrix
