// The parameter evaluator: variables, arrays, script references, reserved words and
// functions in any word of a line.
#include "base/script_error.h"
#include "engine/stores.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  fuzz::FuzzWorld& world = fuzz::World();
  TScanThread& runner = world.Idle();
  world.Idle(1);
  StoreVar(runner, VarKind::Number, FindVar(runner, VarKind::Number, "n"), 0, 0, "42");
  StoreVar(runner, VarKind::String, FindVar(runner, VarKind::String, "s"), 0, 0, "$n text");
  StoreVar(runner, VarKind::Array, FindVar(runner, VarKind::Array, "a", 2, 2), 2, 2, "cell");
  const std::string line = "msg " + fuzz::Text(data, size);
  for (int n : {-1, 0, 1, 2}) {
    try {
      world.evaluator.EvalWord(runner, line, n);
    } catch (const ScriptError&) {
      // a line that fails is an error stop of the script, not a fault
    }
  }
  return 0;
}
