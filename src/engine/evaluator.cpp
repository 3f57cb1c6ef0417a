/*
 * An evaluator without substitution: words come back as RawWord splits them, texts come back
 * unchanged.
 */
#include "engine/evaluator.h"

#include "base/words.h"

namespace kestrix {

std::string PlainEvaluator::EvalWord(TScanThread&, const std::string& line, int n) {
  return RawWord(line, n).text;
}

std::string PlainEvaluator::EvalText(TScanThread&, const std::string& text) { return text; }

// Returns nothing even for a plain number such as "5".
std::optional<std::string> PlainEvaluator::CalcExpression(TScanThread&, const std::string&) {
  return std::nullopt;
}

}  // namespace kestrix
