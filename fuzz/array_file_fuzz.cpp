// load_array of any file, and save_array of what it gave.
#include <fstream>

#include "app/command_set.h"
#include "engine/command_table.h"
#include "base/script_error.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  fuzz::FuzzWorld& world = fuzz::World();
  const std::string file = world.Folder() + "/input.txt";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));
  TScanThread& runner = world.Idle();
  // save_array is withheld from scripts, but here it writes only into the own folder.
  const CommandHandler load = world.commands[static_cast<size_t>(CommandIndex("load_array"))];
  static const CommandHandler save =
      AllCommandHandlers()[static_cast<size_t>(CommandIndex("save_array"))];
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
