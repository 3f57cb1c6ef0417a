#pragma once
// A simulated desktop with one client window (handle 1001 at screen 100, 50, client area
// from 4, 24) whose messages the tests read back from the trace, one JSON line each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"

namespace kestrix::assist::testing {

inline constexpr platform::Hwnd kClient = 1001;

inline const char* const kClientScenario = R"json({
  "cursor": {"x": 204, "y": 174},
  "windows": [{"handle": 1001, "class": "Ultima Online", "title": "client", "pid": 77,
               "rect": [100, 50, 900, 650], "client": [4, 24, 796, 596]}],
  "processes": [{"pid": 77, "memory": [
    {"address": 4096, "u32": [8192]},
    {"address": 8192, "u32": [12288]},
    {"address": 12288, "text": "GM Page from Bob\u0000"},
    {"address": 16384, "u32": [20480]},
    {"address": 20480, "u32": [24576]},
    {"address": 24576, "text": "short"}]}]
})json";

// A message line of the trace as the desktop writes it.
inline std::string Msg(const char* op, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return std::string("{\"op\":\"") + op + "\",\"hwnd\":1001,\"msg\":" + std::to_string(msg) +
         ",\"wparam\":" + std::to_string(wparam) +
         ",\"lparam\":" + std::to_string(static_cast<uint32_t>(lparam)) + "}";
}

class SimClient {
 public:
  SimClient() : desktop(Load(), SystemClock(), std::make_unique<sim::TraceWriter>(trace_)) {}

  // The lines traced since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    std::istringstream in(trace_.str().substr(taken_));
    taken_ = trace_.str().size();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static sim::Scenario Load() {
    auto result = sim::ParseScenario(kClientScenario);
    EXPECT_TRUE(result.error.empty()) << result.error;
    return result.scenario;
  }

  std::ostringstream trace_;
  size_t taken_ = 0;

 public:
  sim::SimDesktop desktop;
};

}  // namespace kestrix::assist::testing
