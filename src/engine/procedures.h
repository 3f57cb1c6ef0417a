#pragma once
// Procedures: a call runs the lines between "proc name params" and "end_proc", found in
// the calling script or in the procedure file (script 99), in a runner of its own on its
// own thread, and waits for it. Arguments arrive as parameters, arrays are shared, and
// the string variable "result" comes back as the caller's string variable named like
// the procedure.
#include "engine/runner.h"

namespace kestrix {

// Calls nest at most this deep; a deeper call is an error stop of the runner that makes
// it, so runaway recursion ends instead of exhausting threads or memory.
inline constexpr int kMaxCallDepth = 100;

void RegisterProcedureCommands(CommandHandlers& commands);

// Binds ProcHeader's parameters to ProcParams as a procedure runner starts.
void BindProcedureParameters(TScanThread& procedure);

}  // namespace kestrix
