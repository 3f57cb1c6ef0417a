/*
 * Wires the parts that script runners share: the constructor adds the memory, client and inspect
 * words to one evaluator and links set's targets to its word indexes. MakeEnvironment then lends
 * these parts to a runner.
 */
#include "app/runner_services.h"

#include "app/command_set.h"
#include "inspect/inspect_words.h"
#include "inspect/memory/client_words.h"
#include "inspect/memory/memory_commands.h"
#include "values/reserved_words.h"

namespace kestrix {

RunnerServices::RunnerServices() : commands(AllCommandHandlers()) {
  // Plug-in functions count as reserved words from 240 on.
  setTargets.SetReservedWordIndex(
      [this](std::string_view name) { return evaluator.words().WordIndex(name); });
  RegisterMemoryFunctions(evaluator.words());
  RegisterClientWords(evaluator);
  RegisterClientSetTargets(setTargets);
  inspect::RegisterInspectWords(evaluator.words());
}

RunnerEnvironment RunnerServices::MakeEnvironment(platform::Desktop& desktop, RunnerHost& host,
                                                  RunnerOptions& options) {
  // The environment holds pointers into this object, so the object has to outlive each environment
  // it made.
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  environment.setTargets = &setTargets;
  environment.mouse = &mouse;
  environment.readPointColour = inspect::ReadPointColour;
  return environment;
}

}  // namespace kestrix
