/*
 * Implements the script commands that end a script, wait and show a message, and builds a handler
 * table with these registered. Wait and Msg evaluate text from the runner's ScannedLine, while
 * EndScript only sets flags.
 */
#include "engine/basic_commands.h"

#include "base/numbers.h"
#include "base/words.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"

namespace kestrix {

namespace {

constexpr size_t kMessageTextLimit = 255;

bool SteppingInEditor(const TScanThread& runner) {
  return runner.ShownInEditor && runner.StepMode && runner.Paused;
}

void EndScript(TScanThread& runner) {
  runner.Paused = false;
  runner.Running = false;
  // Polling loops, such as the wait for a file's turn in array_files.cpp, test this flag to give
  // up.
  runner.StopRequested = true;
}

// wait takes DelayRoutine's units (5s, 2min); an expression is computed first.
void Wait(TScanThread& runner) {
  if (SteppingInEditor(runner)) return;
  std::string delay = runner.env().evaluator.EvalWord(runner, runner.ScannedLine, -1);
  // A text such as 5s is tried as an expression too; if that yields no value, it reaches
  // DelayRoutine unchanged.
  if (!IsWholeNumber(delay)) {
    if (auto computed = runner.env().evaluator.CalcExpression(runner, delay)) delay = *computed;
  }
  runner.DelayRoutine(delay);
}

// msg shows the text after the command word and its one separator; further blanks stay.
void Msg(TScanThread& runner) {
  const std::string& line = runner.ScannedLine;
  Word command = RawWord(line, 0);
  // Word starts count from 1. "msg  hi" gives 0 + 3 + 1 = 4, which keeps the second blank; a bare
  // "msg" also gives 4, past its end, so the text is empty.
  size_t textStart = static_cast<size_t>(command.start - 1) + command.text.size() + 1;
  std::string text = textStart < line.size() ? line.substr(textStart) : std::string();
  runner.MessageText = runner.env().evaluator.EvalText(runner, text).substr(0, kMessageTextLimit);
  runner.ShowMessage();
}

}  // namespace

void RegisterBasicCommands(CommandHandlers& commands) {
  commands[cmd::kEndScript] = EndScript;
  commands[cmd::kWait] = Wait;
  commands[cmd::kMsg] = Msg;
}

CommandHandlers DefaultCommandHandlers() {
  CommandHandlers commands{};
  RegisterBasicCommands(commands);
  return commands;
}

}  // namespace kestrix
