#pragma once
// What the fuzz targets share: a runner table on an empty simulated desktop with virtual
// time, every command of the language except those that change files, start programs or
// load libraries, and a host that answers every message and prompt at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"

namespace kestrix::fuzz {

class FuzzWorld {
 public:
  FuzzWorld();
  ~FuzzWorld();

  // A runner that is never started, for calling the evaluator on this thread; its
  // variables are cleared first.
  TScanThread& Idle(int slot = 0);
  // Runs the lines on runner 0 until the script ends, or stops it after a short while
  // of real time (a script may loop for ever).
  void RunScript(std::vector<std::string> lines);
  // A folder of this process's own for the files a target writes.
  const std::string& Folder() const { return folder_; }

  ValueEvaluator evaluator;
  CommandHandlers commands;

 private:
  VirtualClock clock_;
  sim::SimDesktop desktop_;
  SilentHost host_;
  RunnerOptions options_;
  RunnerEnvironment environment_;
  RunnerTable table_;
  std::string folder_;
};

// One world for the whole fuzzing run: building it for every input would cost more than
// the input itself.
FuzzWorld& World();

// The input as text, and as lines split at line feeds (carriage returns dropped).
std::string Text(const uint8_t* data, size_t size);
std::vector<std::string> Lines(std::string_view text);

}  // namespace kestrix::fuzz
