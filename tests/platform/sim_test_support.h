#pragma once
// Small helpers shared by the sim desktop tests.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/trace_writer.h"

namespace kestrix::sim::testing {

inline Scenario Load(const std::string& json) {
  ScenarioResult r = ParseScenario(json, KESTRIX_FIXTURES);
  EXPECT_TRUE(r.ok) << r.error;
  return r.scenario;
}

inline std::vector<nlohmann::json> ParseLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// A desktop whose trace goes to a string; the stream is declared first so that it
// outlives the desktop's writer.
struct TracedDesktop {
  explicit TracedDesktop(const std::string& json, Clock& clock = SystemClock())
      : desktop(Load(json), clock, std::make_unique<TraceWriter>(out)) {}
  std::vector<nlohmann::json> Lines() const { return ParseLines(out.str()); }
  std::ostringstream out;
  SimDesktop desktop;
};

}  // namespace kestrix::sim::testing
