#pragma once
// The command line's arguments as UTF-8 text, the way every option of kestrix-run reads them.
#include <string>
#include <vector>

namespace kestrix {

// The arguments after the program's name. Windows hands main its arguments in the ANSI code
// page, which cannot hold every file name: there they are read from the wide command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace kestrix
