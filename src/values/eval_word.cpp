#include "values/eval_word.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "values/calc_expression.h"
#include "values/conditions.h"
#include "values/substitution.h"

namespace kestrix {

namespace {

// Which words of a line are substituted at all.
bool Substitutes(EvalMode mode, int n) {
  // Negative n passes in both limited modes. With Full, word 4 is substituted and word 5 comes
  // back as written.
  switch (mode) {
    case EvalMode::Get:
      return false;
    case EvalMode::TargetKept:
      return n != 1 && (n < 0 || n <= 4);
    case EvalMode::Full:
    case EvalMode::ExecLike:
      return n < 0 || n <= 4;
    default:
      return true;
  }
}

// The mode of a command word as written (any case), without building a string: the
// words that choose a mode are short.
EvalMode ModeForCommandWord(std::string_view word) {
  constexpr size_t kLongest = 16;
  if (word.size() > kLongest) return EvalMode::Full;
  char lower[kLongest];
  for (size_t i = 0; i < word.size(); ++i) lower[i] = LowerChar1251(word[i]);
  return ModeForCommand(std::string_view(lower, word.size()));
}

// A parameter wholly enclosed in one pair of double quotes loses them.
void StripEnclosingQuotes(std::string& text) {
  // Exactly two quotes are required, so "a" "b" with its four keeps them all, and a lone quote is
  // left alone.
  if (text.size() > 1 && text.front() == '"' && text.back() == '"' &&
      std::count(text.begin(), text.end(), '"') == 2) {
    text = text.substr(1, text.size() - 2);
  }
}

}  // namespace

ValueEvaluator::ValueEvaluator() {
  RegisterBasicReservedWords(words_);
  RegisterFunctionWords(words_);
}

std::string ValueEvaluator::EvalWord(TScanThread& runner, const std::string& line, int n) {
  int start = 0;
  return EvalWord(runner, line, n, start);
}

std::string ValueEvaluator::EvalWord(TScanThread& runner, const std::string& line, int n,
                                     int& wordStart) {
  Word word = RawWord(line, n);
  wordStart = word.start;
  // A missing word and the command word itself come back unevaluated.
  if (word.start == 0 || n == 0) return word.text;
  EvalMode mode = ModeForCommandWord(RawWordView(line, 0).text);
  if (!Substitutes(mode, n)) return word.text;
  return Substitute(runner, std::move(word.text), mode, n);
}

std::string ValueEvaluator::EvalText(TScanThread& runner, const std::string& text) {
  // With -1 no word counts as a target and the leading zero rule is not applied, but enclosing
  // quotes are still removed.
  return Substitute(runner, text, EvalMode::Full, -1);
}

std::string ValueEvaluator::Substitute(TScanThread& runner, std::string text, EvalMode mode,
                                       int n) {
  EvalContext context{runner, mode};
  if (mode != EvalMode::SupVarOnly) words_.Substitute(context, text);
  if (context.clientReadFailed && clientReadFailure_) clientReadFailure_(runner);
  if (mode == EvalMode::SupOpOnly) return text;
  bool targetWord = n == 1 && (mode == EvalMode::ExecLike || mode == EvalMode::TargetKept);
  if (!targetWord) {
    SubstituteVariables(runner, text);
    SubstituteArrayElements(runner, text);
  }
  StripEnclosingQuotes(text);
  return n > 0 ? ApplyLeadingZeroRule(std::move(text)) : text;
}

std::optional<std::string> ValueEvaluator::CalcExpression(TScanThread&, const std::string& text) {
  CalcResult result = kestrix::CalcExpression(text);
  // Any error code becomes an empty optional; Calculate passes on the code, position and message
  // instead.
  if (result.code != 0) return std::nullopt;
  return result.result;
}

}  // namespace kestrix

namespace kestrix {

CalcOutcome ValueEvaluator::Calculate(TScanThread&, const std::string& text) {
  CalcResult result = kestrix::CalcExpression(text);
  return {result.result, result.code, result.position, CalcErrorMessage(result.code)};
}

bool ValueEvaluator::HoldsNoReservedWord(const std::string& text) const {
  return words_.HoldsNoNameAnywhere(text);
}

bool ValueEvaluator::EvalCondition(TScanThread& runner, const std::string& line) {
  return kestrix::EvalCondition(*this, runner, line);
}

}  // namespace kestrix
