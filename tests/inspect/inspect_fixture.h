#pragma once
// A runner that is never started, on a simulated desktop, with the colour and picture
// search words registered: tests call the evaluator on their own thread as a script's
// parameter would, and read the result array back.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/stores.h"
#include "inspect/inspect_words.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "values/eval_word.h"

namespace kestrix::testing {

// Keeps the log lines, tab hints and capture previews.
class InspectHost : public SilentHost {
 public:
  void WriteLogLine(TScanThread&, const std::string&, const std::string& text) override {
    std::lock_guard lock(mutex_);
    logs.push_back(text);
  }
  void ShowTabHint(TScanThread&, const std::string& text) override {
    std::lock_guard lock(mutex_);
    hints.push_back(text);
  }
  void ShowCapturePreview(TScanThread&, const platform::Image& image) override {
    std::lock_guard lock(mutex_);
    previews.push_back(std::to_string(image.width) + "x" + std::to_string(image.height));
  }
  std::vector<std::string> logs, hints, previews;

 private:
  std::mutex mutex_;
};

using Rows = std::vector<std::vector<std::string>>;

class InspectTest : public ::testing::Test {
 protected:
  InspectTest(const std::string& scenario, platform::Hwnd workWindow)
      : desktop(Load(scenario), clock) {
    inspect::RegisterInspectWords(evaluator.words());
    options.SetProgramFolder(KESTRIX_FIXTURES);
    runner().WorkWindow = workWindow;
    runner().LineWorkWindow = workWindow;
  }

  // The function calls in a text, substituted as a rest-of-line parameter is.
  std::string Fn(const std::string& text) {
    return evaluator.EvalWord(runner(), "calc " + text, -1);
  }
  Rows Array(const std::string& name) {
    Rows rows;
    std::optional<ArrayDims> dims = GetArraySize(runner(), name);
    if (!dims) return {{"<no array>"}};
    for (size_t r = 1; r <= dims->rows; ++r) {
      rows.emplace_back();
      for (size_t c = 1; c <= dims->cols; ++c) {
        rows.back().push_back(ReadArrayElement(runner(), name, r, c));
      }
    }
    return rows;
  }
  TScanThread& runner() { return table.Create(0); }

  static sim::Scenario Load(const std::string& json) {
    sim::ScenarioResult result = sim::ParseScenario(json);
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }

  VirtualClock clock{1000000};
  sim::SimDesktop desktop;
  InspectHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands{};
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
};

}  // namespace kestrix::testing
