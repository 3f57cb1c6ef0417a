// The BMP, PNG and JPEG readers of findimage and the sim desktop.
#include "fuzz_world.h"
#include "platform/picture/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::inspect::DecodePicture(kestrix::fuzz::Text(data, size));
  return 0;
}
