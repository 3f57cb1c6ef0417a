// A counting loop in a script, against the same loop in Lua 5.4 in the same run:
//   set #i 0 / while #i < N / set #i #i + 1 / end_while
// Both report nanoseconds per loop iteration; the script's benchmark also reports the
// ratio to Lua's figure.
#include <benchmark/benchmark.h>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <atomic>
#include <thread>

#include "engine/engine_commands.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"

namespace kestrix {
namespace {

constexpr int kIterations = 100000;
double luaNanosPerIteration = 0;

void BM_LuaCountingLoop(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  const std::string chunk = "local i = 0 while i < " + std::to_string(kIterations) +
                            " do i = i + 1 end";
  for (auto _ : state) {
    if (luaL_dostring(lua, chunk.c_str()) != LUA_OK) state.SkipWithError("lua failed");
  }
  lua_close(lua);
  state.counters["ns_per_iteration"] = benchmark::Counter(
      static_cast<double>(kIterations) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A host that tells the benchmark when the script's message says the loop is done.
class DoneHost : public SilentHost {
 public:
  void ShowMessageBox(TScanThread&, const std::string&, const std::string&) override {
    done = true;
  }
  std::atomic<bool> done{false};
};

void BM_ScriptCountingLoop(benchmark::State& state) {
  sim::SimDesktop desktop{sim::Scenario{}};
  DoneHost host;
  RunnerOptions options;
  options.toLog = false;
  options.SetLineDelayText("0");
  ValueEvaluator evaluator;
  CommandHandlers commands = DefaultCommandHandlers();
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table(environment);
  const std::vector<std::string> script = {
      "set #i 0", "while #i < " + std::to_string(kIterations), "set #i #i + 1", "end_while",
      "msg done", "end_script"};
  for (auto _ : state) {
    host.done = false;
    NoWindowControls controls(script, "0");
    StartRunner(table, 0, controls);
    // Sleep while the script runs, so the waiting takes no processor from it.
    while (!host.done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    TScanThread& runner = *table.At(0);
    while (runner.Running || runner.suspension().Where() != SuspendPoint::Idle) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  double total = static_cast<double>(kIterations) * static_cast<double>(state.iterations());
  state.counters["ns_per_iteration"] =
      benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["lines_per_second"] = benchmark::Counter(3 * total, benchmark::Counter::kIsRate);
}

}  // namespace
}  // namespace kestrix

BENCHMARK(kestrix::BM_LuaCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(kestrix::BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
