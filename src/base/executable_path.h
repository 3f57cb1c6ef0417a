#pragma once
// The file of the running program, as exefilename and the program folder need it.
#include <string>

namespace kestrix {

// This program's own file, in code page 1251; empty when the system does not say.
std::string ProgramExecutablePath();

}  // namespace kestrix
