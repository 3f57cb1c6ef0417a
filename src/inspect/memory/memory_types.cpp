/*
 * Converts between the text values of the script language and the bytes of a typed value in
 * memory. Reading goes from a type word through SizeOf to FormatValue, writing from the same type
 * word to EncodeValue, and both treat the bytes as little-endian whatever the host's order. A
 * value that cannot be represented gives nothing, so the caller can tell it from a real zero or an
 * empty text. The six-byte real has no native type and is taken apart and built by hand.
 */
#include "inspect/memory/memory_types.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "values/functions_common.h"

namespace kestrix::memory {

namespace {

// Starts at the last byte, so the first ends up lowest: 34 12 gives 0x1234. n is at most 8, or the
// early bytes' successors would be shifted out.
uint64_t Little(const uint8_t* bytes, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = (v << 8) | bytes[i];
  return v;
}

std::vector<uint8_t> LittleBytes(uint64_t v, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  return bytes;
}

std::optional<std::string> RealText(double value, char separator) {
  if (!std::isfinite(value)) return std::nullopt;
  return functions::FormatReal(value, separator);
}

// A whole number of `size` bytes: from the lowest signed to the highest unsigned value,
// so that both -1 and 255 are a byte; a wider number would be cut silently.
std::optional<std::vector<uint8_t>> WholeBytes(const std::string& value, size_t size) {
  std::optional<int64_t> n = ParseInt64(ApplyLeadingZeroRule(value));
  if (!n) return std::nullopt;
  // Eight bytes need no range test, as ParseInt64 already yields a 64-bit number, and a shift by
  // 64 would be undefined.
  if (size < 8) {
    // For one byte the range is -128 to 255, for two -32768 to 65535.
    int64_t low = -(int64_t{1} << (8 * size - 1));
    int64_t high = (int64_t{1} << (8 * size)) - 1;
    if (*n < low || *n > high) return std::nullopt;
  }
  // The cast gives two's complement, of which the low bytes are kept: -2 as a word is FE FF.
  return LittleBytes(static_cast<uint64_t>(*n), size);
}

std::optional<std::vector<uint8_t>> RealBytes(MemType type, const std::string& value,
                                              char separator) {
  std::optional<double> v = functions::ParseReal(value, separator);
  if (!v) return std::nullopt;
  if (type == MemType::Real48) return DoubleToReal48(*v);
  if (type == MemType::Double) return LittleBytes(std::bit_cast<uint64_t>(*v), 8);
  // Tested before narrowing, because converting a double outside the range of float is undefined.
  if (std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
  return LittleBytes(std::bit_cast<uint32_t>(static_cast<float>(*v)), 4);
}

}  // namespace

std::optional<MemType> TypeOfWord(std::string_view word) {
  std::string w = Lower1251(word);
  if (w.empty()) return std::nullopt;
  if (w.starts_with("do")) return MemType::Double;
  switch (w[0]) {
    case 'b':
      return MemType::Byte;
    case 'c':
      return MemType::Char;
    case 'w':
      return MemType::Word;
    case 'd':
      return MemType::Dword;
    case 'f':
      return MemType::Single;
    case 'r':
      return MemType::Real48;
    case 'l':
      return MemType::Int64;
    case 's':
      return MemType::Text;
    default:
      return std::nullopt;
  }
}

size_t SizeOf(MemType type) {
  switch (type) {
    case MemType::Byte:
    case MemType::Char:
      return 1;
    case MemType::Word:
      return 2;
    case MemType::Dword:
    case MemType::Single:
      return 4;
    case MemType::Real48:
      return 6;
    case MemType::Double:
    case MemType::Int64:
      return 8;
    case MemType::Text:
      // The upper limit only; readmem replaces it with the size asked for.
      return kMaxText;
  }
  return 0;
}

std::optional<std::string> FormatValue(MemType type, const uint8_t* bytes, size_t count,
                                       char separator) {
  if (type == MemType::Text) {
    // No bytes read is a failure, whereas a first byte of zero is a successful empty text. The
    // length search is bounded by count because the memory need not hold a zero byte.
    if (count == 0) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, count));
  }
  size_t size = SizeOf(type);
  // A partly read number is refused: 3 bytes of a dword would give a wrong value.
  if (count < size) return std::nullopt;
  uint64_t v = Little(bytes, size);
  switch (type) {
    case MemType::Char:
      return std::string(1, static_cast<char>(v));
    case MemType::Int64:
      return std::to_string(static_cast<int64_t>(v));
    case MemType::Double:
      return RealText(std::bit_cast<double>(v), separator);
    case MemType::Single:
      return RealText(std::bit_cast<float>(static_cast<uint32_t>(v)), separator);
    case MemType::Real48:
      // Decoded from the bytes and not from v, since the exponent is the first byte.
      return RealText(Real48ToDouble(bytes), separator);
    default:
      return std::to_string(v);
  }
}

std::optional<std::vector<uint8_t>> EncodeValue(MemType type, const std::string& value,
                                                char separator) {
  switch (type) {
    case MemType::Char:
      if (value.empty()) return std::nullopt;
      return std::vector<uint8_t>{static_cast<uint8_t>(value[0])};
    case MemType::Text: {
      // No closing zero byte is added. An empty value gives an empty vector, which writemem counts
      // as nothing to write.
      size_t n = std::min(value.size(), kMaxText);
      return std::vector<uint8_t>(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
    }
    case MemType::Double:
    case MemType::Single:
    case MemType::Real48:
      return RealBytes(type, value, separator);
    default:
      return WholeBytes(value, SizeOf(type));
  }
}

double Real48ToDouble(const uint8_t bytes[6]) {
  if (bytes[0] == 0) return 0;
  // The five bytes after the exponent form a 40-bit number: bits 0 to 38 are the mantissa, bit 39
  // the sign.
  uint64_t raw = Little(bytes + 1, 5);
  constexpr uint64_t kMantissaBits = 39;
  // The leading 1 is implied, not stored, so 81 00 00 00 00 00 is 1 times 2 to the power 129 -
  // 129, which is 1.
  double mantissa = 1 + static_cast<double>(raw & ((uint64_t{1} << kMantissaBits) - 1)) /
                            static_cast<double>(uint64_t{1} << kMantissaBits);
  double value = std::ldexp(mantissa, static_cast<int>(bytes[0]) - 129);
  return (raw >> kMantissaBits) ? -value : value;
}

std::optional<std::vector<uint8_t>> DoubleToReal48(double value) {
  std::vector<uint8_t> bytes(6, 0);
  if (value == 0) return bytes;
  int exponent = 0;
  double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  constexpr double kScale = double(uint64_t{1} << 39);
  // Doubling the fraction brings it into [1, 2), and the implied 1 is then dropped. For 10, frexp
  // gives 0.625 and exponent 4, so the mantissa is 0.25 * 2^39 and the bytes are 84 00 00 00 00
  // 20.
  auto mantissa = static_cast<uint64_t>(std::llround((2 * fraction - 1) * kScale));
  // 128 and not 129, because frexp's exponent is one higher than that of a mantissa in [1, 2).
  int biased = exponent + 128;
  // Left alone, the carry would land in the sign bit. It is handled before the range tests because
  // it can push the exponent past 255.
  if (mantissa == (uint64_t{1} << 39)) {  // rounded up to the next power of two
    mantissa = 0;
    ++biased;
  }
  if (biased <= 0) return bytes;
  if (biased > 255) return std::nullopt;
  if (value < 0) mantissa |= uint64_t{1} << 39;
  bytes[0] = static_cast<uint8_t>(biased);
  for (size_t i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(mantissa >> (8 * i));
  return bytes;
}

}  // namespace kestrix::memory
