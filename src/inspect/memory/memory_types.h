#pragma once
// The data types of the memory commands: which type a type word names, how many bytes
// it covers, how bytes read become text and how a value to write becomes bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::memory {

enum class MemType { Byte, Char, Word, Dword, Double, Single, Real48, Int64, Text };

// The type word's first letter decides ("do" is looked at before "d"), in either case;
// nothing for a word that names no type.
std::optional<MemType> TypeOfWord(std::string_view word);

// Bytes of a type; a text's size is given with each command (1 to kMaxText).
size_t SizeOf(MemType type);
inline constexpr size_t kMaxText = 255;

// What readmem stores for the bytes read: whole numbers in decimal (l signed, the others
// unsigned), real numbers with the decimal separator, a character, or the text up to the
// first zero byte. Nothing when the bytes do not hold a value of the type (too few of
// them, or a real number that is not finite).
std::optional<std::string> FormatValue(MemType type, const uint8_t* bytes, size_t count,
                                       char separator);

// The bytes writemem writes for a value: a whole number that fits the type's width
// (signed or unsigned), a real number text, the value's first character, or its text cut
// at kMaxText characters. Nothing when the value does not convert.
std::optional<std::vector<uint8_t>> EncodeValue(MemType type, const std::string& value,
                                                char separator);

// The six-byte real: exponent byte biased by 129 (0 means zero), then a 39-bit mantissa
// with the sign in the top bit of the last byte.
double Real48ToDouble(const uint8_t bytes[6]);
// Nothing when the magnitude is too large for the exponent byte; too small gives zero.
std::optional<std::vector<uint8_t>> DoubleToReal48(double value);

}  // namespace kestrix::memory
