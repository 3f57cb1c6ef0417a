#pragma once
// What the functions on numbers, texts and arrays share: how they take and evaluate their
// arguments, how they hand back text, real numbers as text, and where each family
// registers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/reserved_words.h"

namespace kestrix::functions {

// Function arguments evaluated inside function arguments nest at most this deep. A string
// whose value calls a function of itself would otherwise recurse until the stack is gone;
// here the line ends with an error stop instead.
inline constexpr int kMaxNesting = 64;

// Failure kinds of the evaluation errors the functions raise.
inline constexpr const char* kDivByZero = "EDivByZero";
inline constexpr const char* kZeroDivide = "EZeroDivide";

// Results.
inline ReservedValue KeepName() {
  return {Outcome::KeepName, ""};
}
inline ReservedValue Inserted(std::string text) {
  return {Outcome::Insert, std::move(text)};
}
// A text result; in double quotes for conditions, so that it stays one operand there.
ReservedValue TextResult(const ReservedCall& call, std::string text);

// EvalWord("calc " + text, -1): variables, array elements and nested functions replaced.
// Raises a ScriptError when the nesting exceeds kMaxNesting.
std::string Evaluate(ReservedCall& call, const std::string& text);

// The text without the blanks and tabs at its end.
std::string TrimRightBlanks(std::string text);

// The words of a text as the line splitter finds them: blanks and commas separate, double
// quotes group; a word wholly in one pair of quotes loses them.
std::vector<std::string> SplitWords(std::string_view text);

// "%name" followed, after blanks, by "[" ... "]" (nested brackets counted): the length of
// the whole reference, or 0 when the text does not start with one.
size_t ElementReferenceLength(std::string_view text);

// Arguments taken one at a time from an argument list as written. An array element
// reference is one argument even though its brackets and blanks separate words.
class ArgumentScanner {
 public:
  explicit ArgumentScanner(std::string_view text) : text_(text) {}
  // The next argument as written; nothing when the list is used up.
  std::optional<std::string> Next();
  // The text after the arguments taken so far, its leading blanks and tabs removed.
  std::string Rest() const;

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// "%name" or "%name.ref": the store the array lives in and its name.
struct ArrayName {
  TScanThread* store = nullptr;
  std::string name;
};
// Nothing when the word is no array name (no "%" or no name after it); a reference that
// names no script fails the line.
std::optional<ArrayName> ParseArrayName(ReservedCall& call, std::string_view word);

// A number or string variable written "#name" or "$name" (with an optional script
// reference), found or created, receives text; any other word is ignored.
void StoreIntoVariable(ReservedCall& call, std::string_view word, const std::string& text);

// A log line of the script's event logging, written only when that is on.
void LogEvent(ReservedCall& call, const std::string& commandWord, const std::string& text);
inline constexpr const char* kWrongParameter = "Wrong parameter specified";

// Real numbers exist only as text, with the decimal separator of the options. Reading
// takes an optional sign, digits with one separator, and an exponent; anything else, and
// a value that is not finite, is no number.
std::optional<double> ParseReal(std::string_view text, char separator);
// The general format: up to 15 significant digits, fixed-point unless the number needs
// more than 15 digits before the separator or is below 0.00001, then "1.5E-7" form.
std::string FormatReal(double value, char separator);
char DecimalSeparator(const ReservedCall& call);

int WordIndex(std::string_view name);

void RegisterRealFunctions(ReservedWordTable& words);
void RegisterTextFunctions(ReservedWordTable& words);
void RegisterIntegerFunctions(ReservedWordTable& words);
void RegisterArrayFunctions(ReservedWordTable& words);
void RegisterRegexpFunction(ReservedWordTable& words);
void RegisterWindowFunctions(ReservedWordTable& words);
void RegisterSystemFunctions(ReservedWordTable& words);
void RegisterFileFunctions(ReservedWordTable& words);

}  // namespace kestrix::functions
