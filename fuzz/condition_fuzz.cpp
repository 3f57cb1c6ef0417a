// Conditions of if and while, with a few variables to compare.
#include "base/script_error.h"
#include "engine/stores.h"
#include "fuzz_world.h"
#include "values/conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  fuzz::FuzzWorld& world = fuzz::World();
  TScanThread& runner = world.Idle();
  StoreVar(runner, VarKind::Number, FindVar(runner, VarKind::Number, "n"), 0, 0, "7");
  StoreVar(runner, VarKind::String, FindVar(runner, VarKind::String, "s"), 0, 0, "abc");
  try {
    EvalCondition(world.evaluator, runner, "if " + fuzz::Text(data, size));
  } catch (const ScriptError&) {
    // a line that fails is an error stop of the script, not a fault
  }
  return 0;
}
