#pragma once
// Integer arithmetic written in a script: + - * / and parentheses over 32-bit signed
// values with wrap-around. The text arrives with variables and reserved words already
// replaced; several expressions cut apart by separators give several results.
#include <string>
#include <string_view>

#include "engine/message_ids.h"

namespace kestrix {

struct CalcResult {
  std::string result;  // decimal text; several results joined by single blanks
  int code = 0;        // 0, or a negative code of CalcErrorText
  int position = 0;    // where checking stopped (1-based), -1 after a division by zero
};

CalcResult CalcExpression(std::string_view text);

// The message of an error code; kNone for 0 and unknown codes.
MessageId CalcErrorMessage(int code);

// The text of an error code, code page 1251; "" for 0 and unknown codes. The texts are
// Russian in every interface language.
std::string CalcErrorText(int code);

// Error codes.
inline constexpr int kCalcBadSymbol = -2;
inline constexpr int kCalcNoOpeningBracket = -3;
inline constexpr int kCalcNoClosingBracket = -4;
inline constexpr int kCalcMissingValue = -5;
inline constexpr int kCalcMissingOperator = -6;

}  // namespace kestrix
