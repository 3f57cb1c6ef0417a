// The text functions: positions and pieces of a text, replacing and counting, case,
// letters and digits, trimming, character codes and hexadecimal dumps.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "values/functions_common.h"
#include "values/substitution.h"

namespace kestrix::functions {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The whole argument text evaluated as one text. The blanks between the last argument and
// the closing parenthesis belong to no argument.
std::string WholeText(ReservedCall& call, const std::string& arguments) {
  return Evaluate(call, TrimRightBlanks(arguments));
}

// posex, copy, delete and insert: the first two arguments evaluated one by one (so either
// may hold blanks when it comes from a variable), the third the first word of the rest.
struct TwoAndNumber {
  std::string first;
  std::string second;
  std::optional<int64_t> third;
};

TwoAndNumber ReadTwoAndNumber(ReservedCall& call, const std::string& arguments) {
  ArgumentScanner scanner(arguments);
  TwoAndNumber read;
  if (std::optional<std::string> word = scanner.Next()) read.first = Evaluate(call, *word);
  if (std::optional<std::string> word = scanner.Next()) read.second = Evaluate(call, *word);
  std::string rest = TrimRightBlanks(scanner.Rest());
  if (!rest.empty()) {
    std::vector<std::string> words = SplitWords(Evaluate(call, rest));
    if (!words.empty()) read.third = ParseInt64(words[0]);
  }
  return read;
}

using TwoAndNumberFn = std::string (*)(const TwoAndNumber& read);

template <TwoAndNumberFn F, bool Text>
ReservedValue TwoAndNumberFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string result = F(ReadTwoAndNumber(call, *arguments));
  return Text ? TextResult(call, std::move(result)) : Inserted(std::move(result));
}

// Positions count from 1; an offset outside the text finds nothing.
std::string PosEx(const TwoAndNumber& read) {
  const std::string& sub = read.first;
  const std::string& text = read.second;
  int64_t offset = read.third.value_or(1);
  if (sub.empty() || offset < 1 || offset > static_cast<int64_t>(text.size())) return "0";
  size_t found = text.find(sub, static_cast<size_t>(offset - 1));
  return std::to_string(found == std::string::npos ? 0 : found + 1);
}

// An index below 1 counts as 1; one beyond the end, or a count of 0 or less, gives "".
std::string Copy(const TwoAndNumber& read) {
  const std::string& text = read.first;
  int64_t index = ParseInt64(read.second).value_or(1);
  int64_t count = read.third.value_or(0);
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int64_t>(text.size())) return "";
  return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// An index outside the text, or a count of 0 or less, deletes nothing.
std::string Delete(const TwoAndNumber& read) {
  std::string text = read.first;
  int64_t index = ParseInt64(read.second).value_or(1);
  int64_t count = read.third.value_or(0);
  if (index < 1 || index > static_cast<int64_t>(text.size()) || count <= 0) return text;
  return text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// An index below 1 inserts at the start, one beyond the end appends.
std::string Insert(const TwoAndNumber& read) {
  std::string text = read.second;
  int64_t index =
      std::clamp<int64_t>(read.third.value_or(1), 1, static_cast<int64_t>(text.size()) + 1);
  return text.insert(static_cast<size_t>(index - 1), read.first);
}

// Case is ignored by searching upper-cased copies; the mapping keeps every position.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& sub,
                                const std::string& with, bool all) {
  if (sub.empty()) return text;
  const std::string upper = Upper1251(text), key = Upper1251(sub);
  std::string out;
  size_t from = 0;
  for (size_t found; (found = upper.find(key, from)) != std::string::npos;) {
    out.append(text, from, found - from).append(with);
    from = found + sub.size();
    if (out.size() > kMaxSubstitutedLength) {
      throw ScriptError(kRangeError, "string_replace: the result grows beyond " +
                                         std::to_string(kMaxSubstitutedLength) + " characters");
    }
    if (!all) break;
  }
  return out.append(text, from);
}

ReservedValue StringReplace(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  ArgumentScanner scanner(*arguments);
  std::string words[3];
  for (std::string& word : words) {
    if (std::optional<std::string> written = scanner.Next()) word = Evaluate(call, *written);
  }
  bool all = scanner.Next().has_value();
  return TextResult(call, ReplaceIgnoringCase(words[0], words[1], words[2], all));
}

// Occurrences may overlap: each search starts one character after the previous find.
ReservedValue StringCount(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::vector<std::string> words = SplitWords(Evaluate(call, *arguments));
  if (words.size() < 2 || words[0].empty()) return Inserted("0");
  size_t count = 0;
  for (size_t at = words[1].find(words[0]); at != std::string::npos;
       at = words[1].find(words[0], at + 1)) {
    ++count;
  }
  return Inserted(std::to_string(count));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string Letters(std::string text) {
  std::erase_if(text, IsDigit);
  return text;
}

std::string Digits(std::string text) {
  std::erase_if(text, [](char c) { return !IsDigit(c); });
  return text.empty() ? "-1" : text;
}

std::string LeftTrim(std::string text) {
  size_t first = 0;
  while (first < text.size() && IsBlankOrControl(text[first])) ++first;
  return text.erase(0, first);
}

std::string RightTrim(std::string text) {
  while (!text.empty() && IsBlankOrControl(text.back())) text.pop_back();
  return text;
}

std::string Trim(std::string text) {
  return LeftTrim(RightTrim(std::move(text)));
}
std::string Lower(std::string text) {
  return Lower1251(text);
}
std::string Upper(std::string text) {
  return Upper1251(text);
}

// The code of the first character, 0 for an empty text.
std::string Ord(std::string text) {
  return std::to_string(text.empty() ? 0 : static_cast<unsigned char>(text[0]));
}

std::string Chr(std::string text) {
  std::optional<int64_t> code = ParseInt64(LeftTrim(RightTrim(std::move(text))));
  if (!code || *code < 0 || *code > 255) return "";
  return std::string(1, static_cast<char>(*code));
}

void AppendHex(std::string& out, char c) {
  auto byte = static_cast<unsigned char>(c);
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

std::string CharToHex(std::string text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendHex(out, c);
  return out;
}

// Sixteen characters a line, in two groups of eight: their hexadecimal codes, then the
// characters themselves.
std::string CharToHexDump(std::string text) {
  std::string out = "\r\n", side;
  for (size_t i = 1; i <= text.size(); ++i) {
    AppendHex(out, text[i - 1]);
    side += text[i - 1];
    if (i % 8 == 0) {
      out += ' ';
      side += ' ';
    }
    if (i % 16 == 0) {
      out += "  " + side + "\r\n";
      side.clear();
    }
  }
  if (!side.empty()) out += "  " + side + "\r\n";
  return out;
}

using TextFn = std::string (*)(std::string text);

// A function of the whole argument text.
template <TextFn F, bool Text>
ReservedValue WholeTextFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string result = F(WholeText(call, *arguments));
  return Text ? TextResult(call, std::move(result)) : Inserted(std::move(result));
}

// Once a runner has made a hexadecimal text, its variable substitution no longer scans
// the values it inserts (a dump may hold "$" and "#" of its own).
// The result is at most `growth` times as long as the text (plus a line break), and is
// bounded like every other text a line builds: nested calls would otherwise multiply
// their length at each level. A stop ends nested calls at once with empty results.
template <TextFn F, size_t growth>
ReservedValue HexFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string text = WholeText(call, *arguments);
  if (call.context.runner.StopRequested()) return TextResult(call, "");
  if (text.size() > (kMaxSubstitutedLength - 2) / growth) {
    throw ScriptError(kRangeError, "chartohex: the hexadecimal text grows beyond " +
                                       std::to_string(kMaxSubstitutedLength) + " characters");
  }
  std::string result = F(std::move(text));
  call.context.runner.ResumeAfterInsertedValues = true;
  return TextResult(call, std::move(result));
}

void Add(ReservedWordTable& words, std::string_view name, ReservedWordFn fn) {
  words.Register(WordIndex(name), fn);
}

}  // namespace

void RegisterTextFunctions(ReservedWordTable& words) {
  Add(words, "posex", TwoAndNumberFunction<PosEx, false>);
  Add(words, "copy", TwoAndNumberFunction<Copy, true>);
  Add(words, "delete", TwoAndNumberFunction<Delete, true>);
  Add(words, "insert", TwoAndNumberFunction<Insert, true>);
  Add(words, "string_replace", StringReplace);
  Add(words, "string_count", StringCount);
  Add(words, "string_lower", WholeTextFunction<Lower, true>);
  Add(words, "string_upper", WholeTextFunction<Upper, true>);
  Add(words, "string_letters", WholeTextFunction<Letters, true>);
  Add(words, "string_digits", WholeTextFunction<Digits, true>);
  Add(words, "ltrim", WholeTextFunction<LeftTrim, true>);
  Add(words, "rtrim", WholeTextFunction<RightTrim, true>);
  Add(words, "trim", WholeTextFunction<Trim, true>);
  Add(words, "chr", WholeTextFunction<Chr, true>);
  Add(words, "ord", WholeTextFunction<Ord, false>);
  // A dump line holds 16 characters in 56.
  Add(words, "chartohex", HexFunction<CharToHex, 2>);
  Add(words, "chartohexf", HexFunction<CharToHexDump, 4>);
}

}  // namespace kestrix::functions
