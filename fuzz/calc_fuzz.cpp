// Integer expressions: any text gives a result or an error code.
#include "fuzz_world.h"
#include "values/calc_expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::CalcResult result = kestrix::CalcExpression(kestrix::fuzz::Text(data, size));
  if (result.code != 0) kestrix::CalcErrorText(result.code);
  return 0;
}
