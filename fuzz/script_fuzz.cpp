// Whole scripts run by the real runner on the simulated desktop, one line of the input a
// script line.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
  fuzz::World().RunScript(std::move(lines));
  return 0;
}
