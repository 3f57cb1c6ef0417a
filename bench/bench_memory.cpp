// The time of one 4-byte read from another process: the Linux platform call alone
// (process_vm_readv, and /proc/PID/mem), the inspect layer's read on top of it, and a
// whole readmem line through the engine's command and evaluator, against a child process
// (and, for comparison, the same line on the simulated desktop).
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>

#include "engine/command_table.h"
#include "engine/engine_commands.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/stores.h"
#include "inspect/memory/memory_access.h"
#include "inspect/memory/memory_commands.h"
#include "memory_child.h"
#include "platform/host/posix/process_memory.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "posix_memory_desktop.h"
#include "values/eval_word.h"

namespace kestrix {
namespace {

using testing::MemoryChild;
using testing::PosixMemoryDesktop;

constexpr uint32_t kClientRights = 0x0438;
constexpr uint32_t kExpected = 0x13121110;  // the child's first four known bytes

void Read4(benchmark::State& state, posix::ProcessMemory::Transport transport) {
  MemoryChild child;
  posix::ProcessMemory memory(transport);
  platform::ProcessRef process = memory.OpenProcess(kClientRights, child.Pid());
  if (!child.Started() || !process) return state.SkipWithError("the child cannot be read");
  uint32_t value = 0;
  for (auto _ : state) {
    memory.ReadMemory(process, child.address, &value, sizeof value, nullptr);
    benchmark::DoNotOptimize(value);
  }
  if (value != kExpected) state.SkipWithError("read the wrong value");
}

void BM_PlatformRead4_VmCalls(benchmark::State& state) {
  Read4(state, posix::ProcessMemory::Transport::VmCallsFirst);
}
BENCHMARK(BM_PlatformRead4_VmCalls);

void BM_PlatformRead4_MemFile(benchmark::State& state) {
  Read4(state, posix::ProcessMemory::Transport::MemFileOnly);
}
BENCHMARK(BM_PlatformRead4_MemFile);

void BM_ReadTarget4(benchmark::State& state) {
  MemoryChild child;
  PosixMemoryDesktop desktop{sim::Scenario{}};
  platform::ProcessRef process = desktop.OpenProcess(kClientRights, child.Pid());
  if (!child.Started() || !process) return state.SkipWithError("the child cannot be read");
  uint32_t value = 0;
  for (auto _ : state) {
    memory::ReadTarget(desktop, process, child.address, &value, sizeof value);
    benchmark::DoNotOptimize(value);
  }
  if (value != kExpected) state.SkipWithError("read the wrong value");
}
BENCHMARK(BM_ReadTarget4);

// One never-started runner bound to the process; the benchmark runs the readmem handler
// on it as the runner would for the line.
void ReadmemLine(benchmark::State& state, platform::Desktop& desktop, uint32_t pid,
                 uint64_t address, const std::string& expected, const std::string& module = "") {
  SilentHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands = DefaultCommandHandlers();
  RegisterMemoryCommands(commands);
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
  TScanThread& runner = table.Create(0);
  runner.WorkProcessId = pid;
  runner.LineWorkProcess = desktop.OpenProcess(kClientRights, pid);
  std::ostringstream line;
  line << "readmem #v 0x" << std::hex << address << " d " << module;
  runner.ScannedLine = line.str();
  CommandHandler readmem = commands[static_cast<size_t>(CommandIndex("readmem"))];
  for (auto _ : state) readmem(runner);
  if (ReadVar(runner, VarKind::Number, "v") != expected) state.SkipWithError("wrong value");
}

void BM_ReadmemLine_ChildProcess(benchmark::State& state) {
  MemoryChild child;
  PosixMemoryDesktop desktop{sim::Scenario{}};
  if (!child.Started()) return state.SkipWithError("the child did not start");
  ReadmemLine(state, desktop, child.Pid(), child.address, std::to_string(kExpected));
}
BENCHMARK(BM_ReadmemLine_ChildProcess);

// With a module name every line looks the module up in the process's maps again.
void BM_ReadmemLine_ChildProcessModule(benchmark::State& state) {
  MemoryChild child;
  PosixMemoryDesktop desktop{sim::Scenario{}};
  if (!child.Started()) return state.SkipWithError("the child did not start");
  ReadmemLine(state, desktop, child.Pid(), child.address - child.base, std::to_string(kExpected),
              "kestrix_memory_child");
}
BENCHMARK(BM_ReadmemLine_ChildProcessModule);

void BM_ReadmemLine_Sim(benchmark::State& state) {
  sim::SimDesktop desktop{sim::ParseScenario(R"({"processes": [{"pid": 4242, "bits": 32,
      "memory": [{"address": 20480, "u32": [322000000]}]}]})")
                              .scenario};
  ReadmemLine(state, desktop, 4242, 0x5000, "322000000");
}
BENCHMARK(BM_ReadmemLine_Sim);

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
