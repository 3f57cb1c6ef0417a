/*
 * Builds the engine's handler table by passing one table through the registration function of each
 * command group, then returns it by value.
 */
#include "engine/engine_commands.h"

#include "base/words.h"
#include "engine/array_files.h"
#include "engine/command_table.h"
#include "engine/control_flow.h"
#include "engine/evaluator.h"
#include "engine/file_commands.h"
#include "engine/get_command.h"
#include "engine/message_commands.h"
#include "engine/mouse_commands.h"
#include "engine/procedures.h"
#include "engine/script_control.h"
#include "engine/program_commands.h"
#include "engine/set_command.h"

namespace kestrix {

CommandHandlers DefaultCommandHandlers() {
  // The empty braces value-initialise the table, so slots that no group fills hold a default value
  // instead of an indeterminate one.
  CommandHandlers commands{};
  RegisterControlFlowCommands(commands);
  RegisterSetCommand(commands);
  RegisterMessageCommands(commands);
  RegisterProcedureCommands(commands);
  RegisterMouseCommands(commands);
  RegisterArrayFileCommands(commands);
  RegisterGetCommands(commands);
  RegisterScriptControlCommands(commands);
  RegisterProgramCommands(commands);
  RegisterFileCommands(commands);
  return commands;
}

}  // namespace kestrix
