// Lines per second of the runner: a script of empty and comment lines with zero delays,
// so the figure is the cost of the line loop itself (snapshot, checks, scanning).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "engine/engine_commands.h"
#include "engine/command_table.h"
#include "values/eval_word.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix {
namespace {

// The script counts its passes through a command in the table's free "say" slot, so the
// benchmark knows how many lines ran.
std::atomic<int64_t> passes{0};
void CountPass(TScanThread&) { passes.fetch_add(1, std::memory_order_relaxed); }

void BM_EmptyAndCommentLines(benchmark::State& state) {
  const int kLinesPerPass = 100;
  std::vector<std::string> lines;
  for (int i = 0; i < kLinesPerPass - 1; ++i) {
    lines.push_back(i % 2 == 0 ? "" : "   // a comment line, with \"quotes\" and //");
  }
  lines.push_back("say");
  sim::SimDesktop desktop{sim::Scenario{}};
  SilentHost host;
  RunnerOptions options;
  options.toLog = false;
  ValueEvaluator evaluator;
  CommandHandlers commands = DefaultCommandHandlers();
  commands[static_cast<size_t>(CommandIndex("say"))] = CountPass;
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table(environment);
  NoWindowControls controls(lines, "0");
  passes = 0;
  StartRunner(table, 0, controls);
  int64_t startPasses = 0;
  for (auto _ : state) {
    startPasses = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.SetIterationTime(0.1);
    state.counters["lines"] += static_cast<double>((passes.load() - startPasses) * kLinesPerPass);
  }
  double seconds = 0.1 * static_cast<double>(state.iterations());
  state.counters["lines_per_second"] = state.counters["lines"] / seconds;
  table.ShutdownAll();
}
BENCHMARK(BM_EmptyAndCommentLines)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
