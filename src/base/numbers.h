#pragma once
// Number conversions shared by every command. Whole numbers are written in decimal, or
// in hexadecimal after "0x"/"0X" or "$", with an optional sign ("-0x10", "-$10") and
// optional leading blanks; nothing may follow the digits. Decimal text must fit the
// target type; hexadecimal text may use the full unsigned width and wraps into the
// signed type ("$FFFFFFFF" is -1 as a 32-bit number).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);
inline bool IsWholeNumber(std::string_view text) { return ParseInt32(text).has_value(); }

// Strict conversions: text that is no number raises a ScriptError of kind
// kConvertError whose description quotes the text.
int32_t StrToIntStrict(std::string_view text);
int64_t StrToInt64Strict(std::string_view text);

// Lenient conversions: text that is no number gives the default.
int32_t StrToIntDef(std::string_view text, int32_t fallback);
int64_t StrToInt64Def(std::string_view text, int64_t fallback);

// A parameter written with a leading zero is read as hexadecimal: a word longer than one
// character that begins with "0" and whose second character is not "x" or "X" gets "0x"
// in front ("0FF" -> "0x0FF", "010" -> "0x010"); any other word is returned unchanged.
std::string ApplyLeadingZeroRule(std::string word);

}  // namespace kestrix
