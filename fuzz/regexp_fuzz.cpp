// regexp with any arguments: the expression and the text come from the input.
#include "base/script_error.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  fuzz::FuzzWorld& world = fuzz::World();
  TScanThread& runner = world.Idle();
  try {
    world.evaluator.EvalWord(runner, "msg regexp(#p $h " + fuzz::Text(data, size) + ")", -1);
  } catch (const ScriptError&) {
    // a line that fails is an error stop of the script, not a fault
  }
  return 0;
}
