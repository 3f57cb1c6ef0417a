/*
 * Supplies what the script functions share: splitting argument text, resolving array and variable
 * names, evaluating nested arguments, and converting real numbers to and from text.
 * ArgumentScanner hands out raw arguments one at a time, which a function then evaluates or
 * resolves to a name; SplitWords serves text that is already evaluated. Names may carry a script
 * reference after a dot, which redirects the access to another runner. RegisterFunctionWords
 * gathers the groups of functions into one table.
 */
#include "values/functions_common.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/cp1251.h"
#include "base/script_error.h"
#include "engine/evaluator.h"
#include "engine/options.h"
#include "engine/stores.h"
#include "values/eval_word.h"
#include "values/substitution.h"

namespace kestrix {

namespace functions {

namespace {

// Nesting is counted per thread: a runner evaluates its words on its own thread, and a
// nested evaluation never leaves it.
thread_local int nesting = 0;

// Holds one nesting level for its lifetime. The constructor throws before it counts, so a refused
// level needs no undoing; levels already open are released as the exception unwinds.
class NestingGuard {
 public:
  NestingGuard() {
    if (nesting >= kMaxNesting) {
      throw ScriptError(kRangeError, "function arguments nested deeper than " +
                                         std::to_string(kMaxNesting) +
                                         " levels (does a value call itself?)");
    }
    ++nesting;
  }
  ~NestingGuard() { --nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

bool IsWord(char c) {
  return IsWordChar(static_cast<unsigned char>(c));
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
// Characters the line splitter keeps inside a word.
bool StaysInWord(char c) {
  return IsWord(c) || c == '"' || c == '{';
}

size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  return pos;
}

// Whatever cannot stand in a word counts as a separator, so a run of such characters never yields
// an empty word.
size_t SkipSeparators(std::string_view text, size_t pos) {
  while (pos < text.size() && !StaysInWord(text[pos])) ++pos;
  return pos;
}

// The end of the word that starts at pos, split as the line splitter splits: a double
// quote opens a quoted part only when a partner follows later in the text.
size_t WordEnd(std::string_view text, size_t pos) {
  const size_t lastQuote = text.rfind('"');
  bool inQuotes = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    // An unpaired quote is an ordinary character: in 5" x the word ends at the blank, while "b c"
    // stays one word.
    if (c == '"') inQuotes = inQuotes ? false : lastQuote > pos;
    if (!StaysInWord(c) && !inQuotes) break;
  }
  return pos;
}

// A word wholly enclosed in one pair of double quotes loses them, as a parameter does.
std::string Unquoted(std::string_view word) {
  if (word.size() > 1 && word.front() == '"' && word.back() == '"' &&
      word.find('"', 1) == word.size() - 1) {
    return std::string(word.substr(1, word.size() - 2));
  }
  return std::string(word);
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

// The mantissa "[+-]digits[sep digits]" and exponent "e[+-]digits" of a real number,
// rewritten with "." for the conversion; nothing when the text has another form.
std::optional<std::string> NormalisedReal(std::string_view text, char separator) {
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  size_t intEnd = SkipDigits(text, pos);
  size_t fracEnd = intEnd;
  if (intEnd < text.size() && text[intEnd] == separator) fracEnd = SkipDigits(text, intEnd + 1);
  // A digit is needed on at least one side of the separator: "5," and ",5" pass with a comma as
  // separator, "," alone does not.
  bool anyDigit = intEnd > pos || fracEnd > intEnd + 1;
  if (!anyDigit) return std::nullopt;
  size_t end = fracEnd;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t expStart = end + 1;
    if (expStart < text.size() && (text[expStart] == '+' || text[expStart] == '-')) ++expStart;
    end = SkipDigits(text, expStart);
    // An exponent mark without digits, as in "1e", rejects the whole text.
    if (end == expStart) return std::nullopt;
  }
  if (end != text.size()) return std::nullopt;
  // from_chars does not accept a leading plus, so it is dropped, and the separator's index then
  // shifts by one: "+1,5e3" becomes "1.5e3".
  std::string normal(text.substr(text[0] == '+' ? 1 : 0));
  if (intEnd < text.size() && text[intEnd] == separator) {
    normal[intEnd - (text[0] == '+' ? 1 : 0)] = '.';
  }
  return normal;
}

// Scientific digits of a value rounded to 15 significant digits: the digits without
// trailing zeros, and the decimal exponent of the first one.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// Precision 14 means one digit before the point and 14 after it. 1234.5 is written as
// 1.23450000000000e+03 and gives digits "12345" with exponent 3.
Digits SignificantDigits(double magnitude) {
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  size_t e = text.find('e');
  Digits out;
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  return out;
}

// Places the separator by the exponent: "12345" with 3 gives 1234.5, "5" with 2 is filled up to
// 500, and "5" with -2 gets one zero after the separator, 0.05.
std::string FixedForm(const Digits& d, char separator) {
  if (d.exponent < 0) {
    return "0" + std::string(1, separator) +
           std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
  }
  size_t whole = static_cast<size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) return d.digits + std::string(whole - d.digits.size(), '0');
  return d.digits.substr(0, whole) + separator + d.digits.substr(whole);
}

// The separator appears only when a second digit follows: "15" with 20 gives 1.5E20, "1" with 20
// gives 1E20.
std::string ScientificForm(const Digits& d, char separator) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += separator + d.digits.substr(1);
  return text + "E" + std::to_string(d.exponent);
}

}  // namespace

ReservedValue TextResult(const ReservedCall& call, std::string text) {
  // In this mode ValueEvaluator returns before it strips quotes, so the quotes added here remain
  // and mark the value as text.
  if (call.context.mode == EvalMode::SupOpOnly) text = "\"" + text + "\"";
  return Inserted(std::move(text));
}

std::string Evaluate(ReservedCall& call, const std::string& text) {
  // The guard must live until the evaluation returns. Calling call.Evaluate directly would bypass
  // the depth count, and a value that refers to itself could then exhaust the stack.
  NestingGuard guard;
  return call.Evaluate(text);
}

std::string TrimRightBlanks(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    pos = SkipSeparators(text, pos);
    if (pos >= text.size()) return words;
    size_t end = WordEnd(text, pos);
    // Quotes group but do not remain: a "b c" d gives the words a, b c and d. The scan starts on a
    // character that belongs to a word, so each round advances.
    words.push_back(Unquoted(text.substr(pos, end - pos)));
    pos = end;
  }
}

// Measures an element reference at the start of text, with blanks allowed before the bracket; 0
// means there is none. Brackets are counted, so %a [1 %b [2 3]] is taken up to the outer one, and
// %a [1 2] has length 8.
size_t ElementReferenceLength(std::string_view text) {
  if (text.size() < 2 || text[0] != '%') return 0;
  size_t pos = 1;
  while (pos < text.size() && IsWord(text[pos])) ++pos;
  if (pos == 1) return 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size() || text[pos] != '[') return 0;
  int depth = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '[') ++depth;
    if (text[pos] == ']' && --depth == 0) return pos + 1;
  }
  return 0;
}

std::optional<std::string> ArgumentScanner::Next() {
  pos_ = SkipSeparators(text_, pos_);
  if (pos_ >= text_.size()) return std::nullopt;
  // An element reference is tried first because its blanks would otherwise split it into several
  // arguments. Unlike the words of SplitWords, an argument keeps its quotes.
  size_t end = pos_ + ElementReferenceLength(text_.substr(pos_));
  if (end == pos_) end = WordEnd(text_, pos_);
  std::string argument(text_.substr(pos_, end - pos_));
  pos_ = end;
  return argument;
}

// Does not move the position, so Next continues where it was. Only blanks are skipped; other
// separators remain in the result.
std::string ArgumentScanner::Rest() const {
  size_t pos = pos_;
  while (pos < text_.size() && IsBlank(text_[pos])) ++pos;
  return std::string(text_.substr(std::min(pos, text_.size())));
}

// Splits at the first dot: %list.2 gives the name list in the runner that 2 refers to, while %list
// stays with the calling runner. A word without % or without a name gives nothing.
std::optional<ArrayName> ParseArrayName(ReservedCall& call, std::string_view word) {
  if (word.size() < 2 || word[0] != '%') return std::nullopt;
  std::string name(word.substr(1));
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  TScanThread* store = &call.context.runner;
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    store = &ReferencedRunner(call.context.runner, name.substr(dot + 1));
    name.erase(dot);
  }
  if (name.empty()) return std::nullopt;
  return ArrayName{store, name};
}

void StoreIntoVariable(ReservedCall& call, std::string_view word, const std::string& text) {
  // Any word that is not a # or $ name is ignored silently, so a function may pass on an optional
  // target unchecked.
  if (word.size() < 2 || (word[0] != '#' && word[0] != '$')) return;
  VarKind kind = word[0] == '#' ? VarKind::Number : VarKind::String;
  std::string name(word.substr(1));
  TScanThread* store = &call.context.runner;
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    // A store through a reference that reaches no script is dropped.
    store = RunnerOfScript(call.context.runner,
                           ResolveScriptRef(call.context.runner, name.substr(dot + 1)));
    name.erase(dot);
  }
  if (!store || name.empty()) return;
  StoreVar(*store, kind, FindVar(*store, kind, name), 0, 0, text);
}

void LogEvent(ReservedCall& call, const std::string& commandWord, const std::string& text) {
  if (call.context.runner.LogScriptEvents) call.context.runner.WriteLog(commandWord, text);
}

std::optional<double> ParseReal(std::string_view text, char separator) {
  std::optional<std::string> normal = NormalisedReal(TrimBlanks(text), separator);
  if (!normal) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(normal->data(), normal->data() + normal->size(), value);
  // The whole text must convert to a finite value; 1e999 overflows and is refused rather than
  // becoming infinity.
  if (error != std::errc() || end != normal->data() + normal->size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FormatReal(double value, char separator) {
  // Zero is handled here because it has no leading significant digit; infinities and NaN are
  // written as 0 too.
  if (value == 0 || !std::isfinite(value)) return "0";
  Digits d = SignificantDigits(std::fabs(value));
  std::string sign = value < 0 ? "-" : "";
  // Exponents from -5 to 14 use the fixed form: 0.00001 is written out, while 1e15 becomes 1E15.
  bool fixed = d.exponent < 15 && d.exponent >= -5;
  return sign + (fixed ? FixedForm(d, separator) : ScientificForm(d, separator));
}

char DecimalSeparator(const ReservedCall& call) {
  // Read at each call, so a changed option applies from the next conversion on.
  return call.context.runner.env().options.decimalSeparator.load();
}

int WordIndex(std::string_view name) {
  for (int i = 0; i < kReservedWordCount; ++i) {
    if (kReservedWords[static_cast<size_t>(i)] == name) return i;
  }
  // A name absent from the table is a programming error, reported during registration instead of
  // yielding an invalid index.
  throw std::logic_error("no reserved word " + std::string(name));
}

}  // namespace functions

// ValueEvaluator's constructor calls this, so the functions are in its table before the first word
// is evaluated.
void RegisterFunctionWords(ReservedWordTable& words) {
  functions::RegisterRealFunctions(words);
  functions::RegisterTextFunctions(words);
  functions::RegisterIntegerFunctions(words);
  functions::RegisterArrayFunctions(words);
  functions::RegisterRegexpFunction(words);
  functions::RegisterWindowFunctions(words);
  functions::RegisterSystemFunctions(words);
  functions::RegisterFileFunctions(words);
}

}  // namespace kestrix
