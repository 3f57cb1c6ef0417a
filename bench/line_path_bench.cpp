// The line path of the runner against Lua 5.4, in the same run: the counting loop
//   set #i 0 / while #i < N / set #i #i + 1 / end_while
// and the same loop with a body that calls a procedure, reads an array element, or reads
// another script's variable. Each script benchmark reports nanoseconds per iteration,
// the ratio to Lua's counting loop, and the heap allocations per iteration (counted by a
// replacement of the global operator new, as the difference between a long and a short
// run, so the start and the end of a run do not count).
#include <benchmark/benchmark.h>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_commands.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace kestrix {
namespace {

constexpr int kIterations = 100000;

void BM_LuaCountingLoop(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  const std::string chunk =
      "local i = 0 while i < " + std::to_string(kIterations) + " do i = i + 1 end";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (luaL_dostring(lua, chunk.c_str()) != LUA_OK) state.SkipWithError("lua failed");
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  lua_close(lua);
  const double total = static_cast<double>(kIterations) * static_cast<double>(state.iterations());
  state.counters["ns_per_iteration"] = ns / total;
}

// Lua's counting loop, timed once per script run in the same process, so that both
// figures see the same load of the machine.
class LuaLoop {
 public:
  LuaLoop() : lua_(luaL_newstate()) {
    luaL_openlibs(lua_);
    chunk_ = "local i = 0 while i < " + std::to_string(kLuaIterations) + " do i = i + 1 end";
  }
  ~LuaLoop() { lua_close(lua_); }
  LuaLoop(const LuaLoop&) = delete;
  LuaLoop& operator=(const LuaLoop&) = delete;

  double NanosPerIteration() {
    auto start = std::chrono::steady_clock::now();
    luaL_dostring(lua_, chunk_.c_str());
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           kLuaIterations;
  }

 private:
  static constexpr int kLuaIterations = 2000000;
  lua_State* lua_;
  std::string chunk_;
};

// A host that tells the benchmark when the script's message says the loop is done.
class DoneHost : public SilentHost {
 public:
  void ShowMessageBox(TScanThread&, const std::string&, const std::string&) override {
    done = true;
  }
  std::atomic<bool> done{false};
};

enum class Body { Counting, ProcedureCall, ArrayRead, OtherScriptVariable };

std::vector<std::string> LoopScript(Body body, int iterations) {
  std::vector<std::string> script = {"set %cells [1 1] 5", "set #i 0",
                                     "while #i < " + std::to_string(iterations)};
  switch (body) {
    case Body::Counting:
      break;
    case Body::ProcedureCall:
      script.push_back("call step");
      break;
    case Body::ArrayRead:
      script.push_back("set #x %cells [1 1]");
      break;
    case Body::OtherScriptVariable:
      script.push_back("set #x #v.1");
      break;
  }
  script.insert(script.end(),
                {"set #i #i + 1", "end_while", "msg done", "end_script", "proc step", "end_proc"});
  return script;
}

class LoopRig {
 public:
  LoopRig()
      : desktop_(sim::Scenario{}),
        commands_(DefaultCommandHandlers()),
        environment_{desktop_, host_, options_, evaluator_, commands_},
        table_(environment_) {
    options_.toLog = false;
    options_.SetLineDelayText("0");
  }
  ~LoopRig() { table_.ShutdownAll(); }

  // Script 1 holds #v and waits, so that script 0 can read it through a reference.
  void StartNeighbour() {
    NoWindowControls neighbour({"set #v 7", "wait 100000s"}, "0");
    StartRunner(table_, 1, neighbour);
  }

  void Run(const std::vector<std::string>& script) {
    host_.done = false;
    NoWindowControls controls(script, "0");
    StartRunner(table_, 0, controls);
    // Sleep while the script runs, so the waiting takes no processor from it.
    while (!host_.done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    TScanThread& runner = *table_.At(0);
    while (runner.Running() || runner.suspension().Where() != SuspendPoint::Idle) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  sim::SimDesktop desktop_;
  DoneHost host_;
  RunnerOptions options_;
  ValueEvaluator evaluator_;
  CommandHandlers commands_;
  RunnerEnvironment environment_;
  RunnerTable table_;
};

// A call starts the procedure's runner and waits for its end each time: far fewer of them
// make a run.
int IterationsOf(Body body) {
  return body == Body::ProcedureCall ? kIterations / 500 : kIterations;
}

double AllocationsPerIteration(LoopRig& rig, Body body) {
  const int shortLoop = IterationsOf(body) / 50, longLoop = shortLoop * 11;
  rig.Run(LoopScript(body, shortLoop));  // the first run also starts the runner's thread
  uint64_t before = allocations.load();
  rig.Run(LoopScript(body, shortLoop));
  uint64_t shortRun = allocations.load() - before;
  before = allocations.load();
  rig.Run(LoopScript(body, longLoop));
  uint64_t longRun = allocations.load() - before;
  return (static_cast<double>(longRun) - static_cast<double>(shortRun)) / (longLoop - shortLoop);
}

// The figures are the fastest of the runs, for the script and for Lua alike: the
// machine may be shared, and the fastest run is the one least disturbed.
void BM_ScriptLoop(benchmark::State& state, Body body) {
  LuaLoop lua;
  LoopRig rig;
  if (body == Body::OtherScriptVariable) rig.StartNeighbour();
  const double perIteration = AllocationsPerIteration(rig, body);
  const int iterations = IterationsOf(body);
  const std::vector<std::string> script = LoopScript(body, iterations);
  double fastest = 0, fastestLua = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    rig.Run(script);
    double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        iterations;
    state.PauseTiming();
    double luaNs = lua.NanosPerIteration();
    state.ResumeTiming();
    fastest = fastest == 0 ? ns : std::min(fastest, ns);
    fastestLua = fastestLua == 0 ? luaNs : std::min(fastestLua, luaNs);
  }
  state.counters["ns_per_iteration"] = fastest;
  state.counters["lua_ns_per_iteration"] = fastestLua;
  state.counters["times_lua"] = fastest / fastestLua;
  state.counters["allocs_per_iteration"] = perIteration;
}

}  // namespace
}  // namespace kestrix

using kestrix::BM_ScriptLoop;
using kestrix::Body;

BENCHMARK(kestrix::BM_LuaCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScriptLoop, counting, Body::Counting)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScriptLoop, procedure_call, Body::ProcedureCall)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScriptLoop, array_read, Body::ArrayRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScriptLoop, other_script_variable, Body::OtherScriptVariable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
