#include "engine/arguments.h"

#include "base/numbers.h"
#include "engine/evaluator.h"
#include "engine/runner.h"

namespace kestrix {

std::string Arg(TScanThread& runner, int n) {
  return WordOf(runner, runner.ScannedLine, n);
}

std::string WordOf(TScanThread& runner, const std::string& text, int n) {
  return runner.env().evaluator.EvalWord(runner, text, n);
}

std::string TextOf(TScanThread& runner, const std::string& text) {
  return runner.env().evaluator.EvalText(runner, text);
}

CalcOutcome CalcOf(TScanThread& runner, const std::string& text) {
  return runner.env().evaluator.Calculate(runner, text);
}

std::string ParamOf(TScanThread& runner, const std::string& text, int n) {
  return WordOf(runner, "calc " + text, n);
}

bool ConditionHolds(TScanThread& runner) {
  return runner.env().evaluator.EvalCondition(runner, runner.ScannedLine);
}

int32_t IntArg(TScanThread& runner, int n) {
  return StrToIntStrict(Arg(runner, n));
}

int32_t IntArgOr(TScanThread& runner, int n, int32_t fallback) {
  return ParseInt32(Arg(runner, n)).value_or(fallback);
}

}  // namespace kestrix
