// Ten game-client words on one script line, read from a real child process that holds a
// client's memory at version 17's addresses, against the ten raw reads the line needs:
// the status object's pointer and block (name, hits), and one read each for the
// coordinates, direction, last object id and type, last target id and kind, last skill
// and last spell.
#include <benchmark/benchmark.h>

#include <string>

#include "client/client_reads.h"
#include "engine/engine_commands.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "inspect/memory/client_words.h"
#include "inspect/memory/memory_access.h"
#include "memory_child.h"
#include "posix_memory_desktop.h"
#include "values/eval_word.h"

namespace kestrix {
namespace {

using testing::MemoryChild;
using testing::PosixMemoryDesktop;

constexpr uint32_t kClientRights = 0x0438;
constexpr int kVersion = 17;
const std::string kLine =
    "say name hits coordx chardir lastobjectid lastobjecttype lasttargetid lasttargetkind "
    "lastskill lastspell";
const std::string kShown = "Hero 51 1500 3 1073746484 3821 2147483649 2 25 4";

void BM_TenRawReads(benchmark::State& state) {
  MemoryChild child(KESTRIX_CLIENT_CHILD, "17");
  PosixMemoryDesktop desktop{sim::Scenario{}};
  platform::ProcessRef process = desktop.OpenProcess(kClientRights, child.Pid());
  if (!child.Started() || !process) return state.SkipWithError("the child cannot be read");
  using client::ClientValue;
  const client::ClientAddresses c = client::ClientVersions().Column(kVersion);
  const ClientValue singles[] = {ClientValue::Direction,      ClientValue::LastObjectId,
                                 ClientValue::LastObjectType, ClientValue::LastTargetId,
                                 ClientValue::LastTargetKind, ClientValue::LastSkill,
                                 ClientValue::LastSpell};
  unsigned char block[80];
  uint32_t word = 0, sum = 0;
  for (auto _ : state) {
    memory::ReadTarget(desktop, process, c.Address(ClientValue::StatusObject), &word, 4);
    memory::ReadTarget(desktop, process, uint64_t{word} + 196, block, sizeof block);
    memory::ReadTarget(desktop, process, c.Address(ClientValue::Coordinates) - 4, block, 12);
    for (ClientValue v : singles) {
      memory::ReadTarget(desktop, process, c.Address(v), &word, 4);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TenRawReads);

void BM_TenClientWordsLine(benchmark::State& state) {
  MemoryChild child(KESTRIX_CLIENT_CHILD, "17");
  PosixMemoryDesktop desktop{sim::Scenario{}};
  if (!child.Started()) return state.SkipWithError("the child did not start");
  SilentHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  RegisterClientWords(evaluator);
  CommandHandlers commands = DefaultCommandHandlers();
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
  TScanThread& runner = table.Create(0);
  runner.ClientVersion = kVersion;
  runner.LineWorkProcess = desktop.OpenProcess(kClientRights, child.Pid());
  std::string shown;
  for (auto _ : state) {
    shown = evaluator.EvalWord(runner, kLine, -1);
    benchmark::DoNotOptimize(shown);
  }
  if (shown != kShown) state.SkipWithError(("read " + shown).c_str());
}
BENCHMARK(BM_TenClientWordsLine);

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
