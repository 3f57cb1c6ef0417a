#pragma once
// Scripts controlling scripts: start_script, stop_script, pause_script, resume_script and
// load_script act on the runners of the table through the flags the main window's
// buttons use, so a script controlled by another behaves as if its buttons were pressed.
#include <optional>
#include <string>
#include <vector>

#include "engine/runner.h"

namespace kestrix {

void RegisterScriptControlCommands(CommandHandlers& commands);

// The lines of a script file (code page 1251): lines end with CR LF, LF or CR, and a line
// break at the end adds no empty line. Nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadScriptLines(const std::string& path1251);

}  // namespace kestrix
