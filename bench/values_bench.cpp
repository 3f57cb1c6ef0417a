// The cost of evaluating one parameter: a literal, a variable, a line of variables, an
// expression with a function call, and the integer arithmetic of a substituted text.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/stores.h"
#include "platform/sim/sim_desktop.h"
#include "values/calc_expression.h"
#include "values/eval_word.h"

namespace kestrix {
namespace {

// One never-started runner with a few variables; the benchmark calls the evaluator on it.
struct Setup {
  Setup() {
    TScanThread& r = runner();
    SetNumber(r, "hp", 42);
    SetNumber(r, "a", 1);
    SetNumber(r, "c", 3);
    SetNumber(r, "e", 5);
    SetNumber(r, "q", 12345);
    SetString(r, "b", "two");
    SetString(r, "d", "four");
  }
  static void SetNumber(TScanThread& r, const std::string& name, int64_t value) {
    StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, name), 0, 0, std::to_string(value));
  }
  static void SetString(TScanThread& r, const std::string& name, const std::string& value) {
    StoreVar(r, VarKind::String, FindVar(r, VarKind::String, name), 0, 0, value);
  }
  TScanThread& runner() { return table.Create(0); }

  sim::SimDesktop desktop{sim::Scenario{}};
  SilentHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands{};
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
};

// Evaluates word n of the line, after checking once that it gives the expected text, so
// that a change of meaning does not go unnoticed as a change of speed.
void EvalWordOf(benchmark::State& state, const std::string& line, int n,
                const std::string& expected) {
  Setup setup;
  TScanThread& runner = setup.runner();
  std::string got = setup.evaluator.EvalWord(runner, line, n);
  if (got != expected) {
    state.SkipWithError(("\"" + line + "\" gave \"" + got + "\"").c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(setup.evaluator.EvalWord(runner, line, n));
  }
}

void BM_EvalWord_Literal(benchmark::State& state) {
  EvalWordOf(state, "left 100 200", 1, "100");
}
BENCHMARK(BM_EvalWord_Literal);

void BM_EvalWord_Variable(benchmark::State& state) {
  EvalWordOf(state, "msg #hp", 1, "42");
}
BENCHMARK(BM_EvalWord_Variable);

void BM_EvalWord_FiveVariables(benchmark::State& state) {
  EvalWordOf(state, "msg #a $b #c $d #e", -1, "1 two 3 four 5");
}
BENCHMARK(BM_EvalWord_FiveVariables);

void BM_EvalWord_SizeCall(benchmark::State& state) {
  EvalWordOf(state, "calc size (#q) + 10", -1, "5 + 10");
}
BENCHMARK(BM_EvalWord_SizeCall);

void CalcOf(benchmark::State& state, const std::string& text, const std::string& expected) {
  CalcResult check = CalcExpression(text);
  if (check.code != 0 || check.result != expected) {
    state.SkipWithError(("\"" + text + "\" gave \"" + check.result + "\"").c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcExpression(text));
  }
}

void BM_Calc_Brackets(benchmark::State& state) {
  CalcOf(state, "(5+4)/(3+-2)*7", "63");
}
BENCHMARK(BM_Calc_Brackets);

void BM_Calc_SubstitutedSum(benchmark::State& state) {
  CalcOf(state, "12 + 1", "13");
}
BENCHMARK(BM_Calc_SubstitutedSum);

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
