// Recordings (.mac): what is read is written back and read again to the same events.
#include <cstdlib>

#include "fuzz_world.h"
#include "input/macro_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  std::vector<platform::JournalEvent> events = ParseMacro(fuzz::Text(data, size));
  if (ParseMacro(FormatMacro(events)) != events) std::abort();
  return 0;
}
