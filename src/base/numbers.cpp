#include "base/numbers.h"

#include <limits>

#include "base/script_error.h"

namespace kestrix {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The pieces of a whole number as written: sign, base and the digits' magnitude.
struct Magnitude {
  bool negative = false;
  bool hex = false;
  uint64_t value = 0;
};

// Reads the digits of `text` in `radix`, failing when there are none, when anything else
// follows them, or when the magnitude exceeds `limit`.
bool ReadDigits(std::string_view text, unsigned radix, uint64_t limit, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0 || static_cast<unsigned>(d) >= radix) return false;
    if (value > (limit - static_cast<unsigned>(d)) / radix) return false;
    value = value * radix + static_cast<unsigned>(d);
  }
  return true;
}

// Splits off blanks, sign and hexadecimal prefix, then reads the digits. Hexadecimal text
// may use the whole unsigned width `hexLimit`; decimal text is limited by `decLimit`
// (one more for a negative number, so the smallest value is reachable).
std::optional<Magnitude> ReadMagnitude(std::string_view text, uint64_t hexLimit,
                                       uint64_t decLimit) {
  Magnitude m;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    m.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '$') {
    m.hex = true;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    m.hex = true;
    text.remove_prefix(2);
  }
  uint64_t limit = m.hex ? hexLimit : decLimit + (m.negative ? 1 : 0);
  if (!ReadDigits(text, m.hex ? 16 : 10, limit, m.value)) return std::nullopt;
  return m;
}

template <typename T>
std::optional<T> ParseSigned(std::string_view text) {
  using U = std::make_unsigned_t<T>;
  auto m = ReadMagnitude(text, std::numeric_limits<U>::max(),
                         static_cast<uint64_t>(std::numeric_limits<T>::max()));
  if (!m) return std::nullopt;
  // Unsigned arithmetic wraps, which gives hexadecimal text its two's-complement meaning
  // ("$FFFFFFFF" is -1) and negates the smallest decimal value without overflow.
  U bits = static_cast<U>(m->value);
  if (m->negative) bits = static_cast<U>(U{0} - bits);
  return static_cast<T>(bits);
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw ScriptError(kConvertError, "'" + std::string(text) + "' is not a valid whole number");
}

}  // namespace

std::optional<int64_t> ParseInt64(std::string_view text) {
  return ParseSigned<int64_t>(text);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  return ParseSigned<int32_t>(text);
}

int32_t StrToIntStrict(std::string_view text) {
  auto v = ParseInt32(text);
  if (!v) ThrowNotANumber(text);
  return *v;
}

int64_t StrToInt64Strict(std::string_view text) {
  auto v = ParseInt64(text);
  if (!v) ThrowNotANumber(text);
  return *v;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  return ParseInt32(text).value_or(fallback);
}

int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
  return ParseInt64(text).value_or(fallback);
}

std::string ApplyLeadingZeroRule(std::string word) {
  if (word.size() > 1 && word[0] == '0' && word[1] != 'x' && word[1] != 'X') {
    word.insert(0, "0x");
  }
  return word;
}

}  // namespace kestrix
