// A counting loop in a script, against the same loop in Lua 5.4 in the same run:
//   set #i 0 / while #i < N / set #i #i + 1 / end_while
// Both report nanoseconds per loop iteration; the script's benchmark also reports its
// ratio to Lua's figure measured in the same run ("times_lua").
#include <benchmark/benchmark.h>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <atomic>
#include <chrono>
#include <string>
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

// Runs the loop once in a fresh Lua state; false when Lua failed.
bool RunLuaLoop(lua_State* lua) {
  static const std::string chunk =
      "local i = 0 while i < " + std::to_string(kIterations) + " do i = i + 1 end";
  return luaL_dostring(lua, chunk.c_str()) == LUA_OK;
}

// Lua's seconds per iteration, the best of a few timed runs, measured once per process so
// that the script's benchmark has its ratio even when it runs alone (--benchmark_filter).
double LuaSecondsPerIteration() {
  static const double seconds = [] {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    double best = 0;
    for (int run = 0; run < 20; ++run) {
      auto start = std::chrono::steady_clock::now();
      if (!RunLuaLoop(lua)) break;
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (best == 0 || took < best) best = took;
    }
    lua_close(lua);
    return best / kIterations;
  }();
  return seconds;
}

// Wall time of a benchmark's whole timing loop, for figures per loop iteration.
class LoopTimer {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void BM_LuaCountingLoop(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  LoopTimer timer;
  for (auto _ : state) {
    if (!RunLuaLoop(lua)) state.SkipWithError("lua failed");
  }
  const double seconds = timer.Seconds();
  lua_close(lua);
  state.counters["ns_per_iteration"] =
      seconds * 1e9 / (static_cast<double>(kIterations) * static_cast<double>(state.iterations()));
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
  LoopTimer timer;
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
  const double seconds = timer.Seconds();
  const double total = static_cast<double>(kIterations) * static_cast<double>(state.iterations());
  state.counters["ns_per_iteration"] = seconds * 1e9 / total;
  state.counters["lines_per_second"] = benchmark::Counter(3 * total, benchmark::Counter::kIsRate);
  // The script's time per iteration over Lua's, both measured in this run.
  state.counters["times_lua"] = seconds / total / LuaSecondsPerIteration();
}

}  // namespace
}  // namespace kestrix

BENCHMARK(kestrix::BM_LuaCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(kestrix::BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
