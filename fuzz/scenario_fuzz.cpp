// Scenario files of the simulated desktop.
#include "fuzz_world.h"
#include "platform/sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::sim::ParseScenario(kestrix::fuzz::Text(data, size));
  return 0;
}
