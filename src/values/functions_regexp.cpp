// regexp (#position $hit string expression): one match of a Perl-compatible regular
// expression, through PCRE2, on the code page 1251 bytes of the text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "engine/stores.h"
#include "values/calc_expression.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

// Limits of one match, so that a pattern that backtracks without end (for example
// (a|aa)+$ on a long run of a's) fails within milliseconds instead of holding the runner.
constexpr uint32_t kMatchLimit = 1000000;  // calls of the internal match function
constexpr uint32_t kDepthLimit = 100000;   // nested backtracking points
constexpr uint32_t kHeapLimitKiB = 65536;  // backtracking memory

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

struct MatchOutcome {
  enum Kind { Found, NotFound, Failed } kind = NotFound;
  size_t position = 0;  // 1-based
  std::string hit;
  std::string error;  // why the expression could not be matched
};

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

std::unique_ptr<pcre2_match_context, MatchContextFree> LimitedContext() {
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(
      pcre2_match_context_create(nullptr));
  if (!context) return context;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
  return context;
}

// Compiled without options: case-sensitive, "." stops at line breaks. An empty match does
// not count.
MatchOutcome MatchOnce(const std::string& expression, const std::string& subject) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, CodeFree> compiled(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), 0, &code,
                    &offset, nullptr));
  if (!compiled) {
    return {
        MatchOutcome::Failed, 0, "",
        "expression does not compile at " + std::to_string(offset + 1) + ": " + ErrorText(code)};
  }
  auto context = LimitedContext();
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(compiled.get(), nullptr));
  if (!context || !data) return {MatchOutcome::Failed, 0, "", "out of memory"};
  int result = pcre2_match(compiled.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                           subject.size(), 0, PCRE2_NOTEMPTY, data.get(), context.get());
  if (result == PCRE2_ERROR_NOMATCH) return {};
  if (result < 0) return {MatchOutcome::Failed, 0, "", ErrorText(result)};
  const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data.get());
  // \K may leave the end before the start; the hit is then empty.
  size_t length = span[1] > span[0] ? span[1] - span[0] : 0;
  return {MatchOutcome::Found, span[0] + 1, subject.substr(span[0], length), ""};
}

// A row or column of an element reference: an integer, or an expression computed after
// substitution.
std::optional<int64_t> IndexNumber(ReservedCall& call, const std::string& text) {
  if (std::optional<int64_t> value = ParseInt64(text)) return value;
  CalcResult computed = CalcExpression(Evaluate(call, text));
  return computed.code == 0 ? ParseInt64(computed.result) : std::nullopt;
}

// "%name [row [column]]": with a column of 1 or more that element, without one the row's
// elements joined with the delimiter. Nothing when the array does not exist or the row
// or column lies outside it.
std::optional<std::string> ResolveElement(ReservedCall& call, const std::string& reference) {
  size_t bracket = reference.find('[');
  std::optional<ArrayName> array = ParseArrayName(call, reference.substr(0, bracket));
  if (!array) return std::nullopt;
  std::string inside = reference.substr(bracket + 1, reference.size() - bracket - 2);
  ArgumentScanner scanner(inside);
  std::optional<std::string> rowText = scanner.Next(), colText = scanner.Next();
  std::optional<ArrayDims> dims = GetArraySize(*array->store, array->name);
  std::optional<int64_t> row = rowText ? IndexNumber(call, *rowText) : std::nullopt;
  if (!dims || !row || *row < 1 || static_cast<uint64_t>(*row) > dims->rows) return std::nullopt;
  std::optional<int64_t> col = colText ? IndexNumber(call, *colText) : std::nullopt;
  if (colText && !col) return std::nullopt;
  if (col && *col >= 1) {
    if (static_cast<uint64_t>(*col) > dims->cols) return std::nullopt;
    return ReadArrayElement(*array->store, array->name, static_cast<size_t>(*row),
                            static_cast<size_t>(*col));
  }
  return ReadArrayRow(*array->store, array->name, static_cast<size_t>(*row),
                      call.context.runner.Delimiter, false)
      .value_or("");
}

bool IsWholeReference(const std::string& text) {
  return !text.empty() && ElementReferenceLength(text) == text.size();
}

// The text to search: a string variable is evaluated, an element reference resolved, any
// other word taken as written.
std::optional<std::string> Subject(ReservedCall& call, const std::string& word) {
  if (word.starts_with('$')) return Evaluate(call, word);
  if (IsWholeReference(word)) return ResolveElement(call, word);
  return word;
}

// The expression: the rest of the list as written, evaluated as a whole when it begins
// with "$", resolved when it is an element reference.
std::optional<std::string> Expression(ReservedCall& call, const std::string& rest) {
  if (rest.starts_with('$')) return Evaluate(call, rest);
  if (IsWholeReference(TrimRightBlanks(rest))) return ResolveElement(call, TrimRightBlanks(rest));
  return rest;
}

ReservedValue Regexp(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  ArgumentScanner scanner(*arguments);
  std::string positionVar = scanner.Next().value_or("");
  std::string hitVar = scanner.Next().value_or("");
  std::optional<std::string> subjectWord = scanner.Next();
  std::optional<std::string> subject = subjectWord ? Subject(call, *subjectWord) : std::nullopt;
  std::optional<std::string> expression = subject ? Expression(call, scanner.Rest()) : std::nullopt;
  if (!subject || !expression) return Inserted("-1");
  MatchOutcome outcome = MatchOnce(*expression, *subject);
  if (outcome.kind == MatchOutcome::Failed) {
    LogEvent(call, "regexp", outcome.error);
    return Inserted("-1");
  }
  bool found = outcome.kind == MatchOutcome::Found;
  StoreIntoVariable(call, positionVar, found ? std::to_string(outcome.position) : "-1");
  StoreIntoVariable(call, hitVar, found ? outcome.hit : "-1");
  return Inserted(found ? "1" : "0");
}

}  // namespace

void RegisterRegexpFunction(ReservedWordTable& words) {
  words.Register(WordIndex("regexp"), Regexp);
}

}  // namespace kestrix::functions
