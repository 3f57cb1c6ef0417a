/*
 * Evaluates script lines on the test's own thread against a simulated desktop and a virtual clock,
 * without starting a script. Helpers reach a runner through the table, which makes a slot on first
 * use and returns the same runner afterwards, so stored variables are seen by the next Eval.
 */
#pragma once
// Runners that are never started, for calling the evaluator directly on the test's
// thread: slot 0 evaluates, other slots are the scripts it references.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"
#include "engine/stores.h"

namespace kestrix::testing {

// Keeps the message boxes the evaluator shows.
class BoxHost : public SilentHost {
 public:
  // Runners may call from their own threads, hence the lock around the list.
  void ShowMessageBox(TScanThread&, const std::string& caption, const std::string& text) override {
    std::lock_guard lock(mutex_);
    boxes.push_back(caption + ": " + text);
  }
  std::vector<std::string> boxes;

 private:
  std::mutex mutex_;
};

class ValuesTest : public ::testing::Test {
 protected:
  explicit ValuesTest(const std::string& scenario = "{}")
      : desktop(sim::ParseScenario(scenario).scenario, clock) {}

  std::string Eval(const std::string& line, int n, int slot = 0) {
    return evaluator.EvalWord(table.Create(slot), line, n);
  }
  void SetNumber(const std::string& name, int64_t value, int slot = 0) {
    TScanThread& r = table.Create(slot);
    // FindVar locates the variable first and StoreVar writes at that position; numbers are stored
    // as text.
    StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, name), 0, 0, std::to_string(value));
  }
  void SetString(const std::string& name, const std::string& value, int slot = 0) {
    TScanThread& r = table.Create(slot);
    StoreVar(r, VarKind::String, FindVar(r, VarKind::String, name), 0, 0, value);
  }
  void SetElement(const std::string& name, size_t row, size_t col, const std::string& value,
                  int slot = 0) {
    TScanThread& r = table.Create(slot);
    StoreVar(r, VarKind::Array, FindVar(r, VarKind::Array, name, row, col), row, col, value);
  }
  TScanThread& runner(int slot = 0) { return table.Create(slot); }

  // Declaration order matters: the desktop is built from the clock, the environment from the
  // members above it, and the table from the environment.
  VirtualClock clock{1000000};
  sim::SimDesktop desktop;
  BoxHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands{};
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
};

}  // namespace kestrix::testing
