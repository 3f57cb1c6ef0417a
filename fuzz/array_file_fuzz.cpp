// load_array of any file, and save_array of what it gave.
#include <fstream>

#include "app/command_set.h"
#include "base/script_error.h"
#include "engine/command_table.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  fuzz::FuzzWorld& world = fuzz::World();
  const std::string file = world.Folder() + "/input.txt";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TScanThread& runner = world.Idle();
  // Both are withheld from fuzzed scripts; here they touch only files of the own folder.
  static const CommandHandlers all = AllCommandHandlers();
  const CommandHandler load = all[static_cast<size_t>(CommandIndex("load_array"))];
  const CommandHandler save = all[static_cast<size_t>(CommandIndex("save_array"))];
  for (const std::string& line : {"load_array %a " + file, "load_array %b 2 2 2 2 3 3 " + file,
                                  "save_array %a " + file + ".out"}) {
    runner.ScannedLine = line;
    try {
      (line[0] == 'l' ? load : save)(runner);
    } catch (const ScriptError&) {
      // a line that fails is an error stop of the script, not a fault
    }
  }
  return 0;
}
