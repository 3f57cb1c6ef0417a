#pragma once
// What every runner of the program shares beside the desktop, the host and the options:
// the evaluator, the commands, the registry of set's targets and the mouse options. The
// main window and kestrix-run each own one and attach it to their runners' environment.
#include "engine/mouse_commands.h"
#include "engine/runner.h"
#include "engine/set_command.h"
#include "values/eval_word.h"
#include "plugins/plugin_manager.h"

namespace kestrix {

class RunnerServices {
 public:
  RunnerServices();
  RunnerServices(const RunnerServices&) = delete;
  RunnerServices& operator=(const RunnerServices&) = delete;

  RunnerEnvironment MakeEnvironment(platform::Desktop& desktop, RunnerHost& host,
                                    RunnerOptions& options);

  ValueEvaluator evaluator;
  CommandHandlers commands;
  SetTargets setTargets;
  MouseOptions mouse;
  // The plug-ins, whose functions are words of the evaluator.
  plugins::PluginManager plugins{evaluator.words()};
};

}  // namespace kestrix
