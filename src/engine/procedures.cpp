#include "engine/procedures.h"

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_ids.h"
#include "engine/runner_table.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

bool WordIs(const std::string& line, int n, std::string_view word) {
  return RawWord(line, n).text == word;
}

struct FoundProcedure {
  bool found = false;
  bool complete = false;  // its end_proc was reached
  // Zero-based index of the proc line in the searched lines; it means something only when found is
  // true.
  int procLine = 0;
  // The body without its proc line but with its end_proc, because executing end_proc is what hands
  // the result back.
  std::vector<std::string> lines;
};

// The first "proc name" of the lines and the lines after it through its end_proc. A
// proc line met on the way is copied too, but stops the caller with nestedMessage.
FoundProcedure FindProcedure(TScanThread& caller, const std::vector<std::string>& lines,
                             const std::string& name, MessageId nestedMessage) {
  FoundProcedure procedure;
  for (size_t i = 0; i < lines.size() && !procedure.found; ++i) {
    if (!WordIs(lines[i], 0, "proc") || Lower1251(RawWord(lines[i], 1).text) != name) continue;
    procedure.found = true;
    procedure.procLine = static_cast<int>(i);
    for (size_t j = i + 1; j < lines.size() && !procedure.complete; ++j) {
      procedure.lines.push_back(lines[j]);
      if (WordIs(lines[j], 0, "end_proc")) procedure.complete = true;
      if (WordIs(lines[j], 0, "proc")) {
        caller.StopScript(nestedMessage, CatalogText(MessageId::kEndOfProcedure) + name +
                                             CatalogText(nestedMessage));
      }
    }
  }
  return procedure;
}

// Counts the links up to the top script: a script is at depth 0, the procedure it calls at depth
// 1.
int CallDepth(const TScanThread& runner) {
  int depth = 0;
  for (const TScanThread* r = &runner; r->CallerRunner; r = r->CallerRunner) ++depth;
  return depth;
}

// Array elements of the call line become their values, quoted, so that a value with
// blanks stays one argument.
std::string QuoteArrayArguments(TScanThread& caller, std::string line) {
  for (size_t pos = line.find('%'); pos != std::string::npos; pos = line.find('%', pos + 1)) {
    size_t open = line.find('[', pos);
    if (open == std::string::npos) continue;
    size_t close = line.find(']', open);
    if (close == std::string::npos) break;
    std::string index = ParamOf(caller, line.substr(open + 1, close - open - 1), -1);
    std::string element = line.substr(pos, open - pos) + "[" + index + "]";
    std::string value = "\"" + ParamOf(caller, element, -1) + "\"";
    line.replace(pos, close + 1 - pos, value);
    pos += value.size() - 1;
  }
  return line;
}

std::unique_ptr<TScanThread> CreateProcedureRunner(TScanThread& caller) {
  auto procedure = std::make_unique<TScanThread>(caller.env());
  procedure->SelfRunner = procedure.get();
  procedure->ScriptName = "^" + caller.ScriptName;
  procedure->Reset();
  procedure->WorkWindow = caller.WorkWindow.load();
  procedure->WorkProcessId = caller.WorkProcessId.load();
  procedure->SetWorkProcess(caller.WorkProcess());
  procedure->IsProcedureRunner = true;
  procedure->RootRunner = caller.RootRunner ? caller.RootRunner : &caller;
  procedure->CallerRunner = &caller;
  return procedure;
}

// Looks the procedure up in the root script, then in the procedure file.
bool LoadProcedure(TScanThread& caller, TScanThread& procedure, const std::string& name) {
  TScanThread* root = procedure.RootRunner;
  FoundProcedure found =
      FindProcedure(caller, *root->LinesSnapshot(), name, MessageId::kNotInScript);
  TScanThread* source = root;
  if (!found.complete) {
    const RunnerTable* table = caller.env().runners;
    if (TScanThread* file = table ? table->At(RunnerTable::kProcedureSlot) : nullptr) {
      FoundProcedure inFile =
          FindProcedure(caller, *file->LinesSnapshot(), name, MessageId::kNotInProcedureFile);
      if (inFile.found) {
        found = std::move(inFile);
        source = file;
      }
    }
  }
  if (!found.found || !found.complete) {
    if (found.found) {
      caller.StopScript(MessageId::kNotFound, CatalogText(MessageId::kEndOfProcedure) + name +
                                                  CatalogText(MessageId::kNotFound));
    } else {
      caller.StopScript(MessageId::kLabelNotFound, CatalogText(MessageId::kProcedure) + " '" +
                                                       name +
                                                       CatalogText(MessageId::kLabelNotFound));
    }
    return false;
  }
  procedure.ProcHeader = (*source->LinesSnapshot())[static_cast<size_t>(found.procLine)];
  procedure.ProcName = name;
  procedure.LogLineOffset = found.procLine + 1;
  procedure.LineDelay.Set(source->LineDelay.Get());
  procedure.SetLines(std::move(found.lines));
  return true;
}

// Waits for the procedure; a pause of the caller pauses it, a stop of the caller (or of
// the script that owns the call chain) ends the wait. The caller sleeps until one of
// those changes: the procedure's flags and its end wake it through the watch, its own
// through its wake-up, and the root's stop reaches it down the chain of callers.
void AwaitProcedure(TScanThread& caller, TScanThread& procedure) {
  Clock& clock = caller.env().desktop.clock();
  TScanThread* root = procedure.RootRunner;
  RunnerWake::Watch watch(procedure.Wake, caller.Wake);
  const auto changed = [&] {
    return procedure.Ended() || procedure.StopRequested() || procedure.Paused() ||
           caller.StopRequested() || root->StopRequested() || caller.Paused();
  };
  while (!procedure.Ended() && !procedure.StopRequested() && !procedure.Paused()) {
    caller.Wake.SleepUntil(clock, RunnerWake::kNever, changed);
    if (caller.StopRequested() || root->StopRequested()) {
      caller.Control.RequestStop();
      return;
    }
    auto ticket = caller.suspension().Take();
    if (caller.Paused()) {
      procedure.Control.Pause();
      caller.suspension().Wait(ticket, SuspendPoint::Paused);
      procedure.Control.ReleasePause();
      procedure.Resume();
    }
  }
}

void EndProcedure(TScanThread& procedure) {
  procedure.Control.RequestStop();
  procedure.Control.ReleasePause();
  procedure.Resume();
  procedure.Join();
}

void Call(TScanThread& caller) {
  std::string name = Lower1251(Arg(caller, 1));
  if (CallDepth(caller) >= kMaxCallDepth) {
    throw ScriptError(kRangeError, "calls nest deeper than " + std::to_string(kMaxCallDepth) +
                                       " levels (call " + name + ")");
  }
  std::unique_ptr<TScanThread> procedure = CreateProcedureRunner(caller);
  caller.ChildRunner = procedure.get();
  std::string line = QuoteArrayArguments(caller, caller.ScannedLine);
  for (int n = 2;; ++n) {
    std::string argument = WordOf(caller, line, n);
    if (argument.empty()) break;
    procedure->ProcParams.push_back(std::move(argument));
  }
  if (LoadProcedure(caller, *procedure, name)) {
    procedure->Control.Start();
    procedure->Resume();
    if (caller.LogScriptEvents) caller.WriteLog("proc " + name, "started");
    AwaitProcedure(caller, *procedure);
  }
  EndProcedure(*procedure);
  caller.ChildRunner = nullptr;
}

// A proc block met in the normal flow is skipped with its end_proc.
void Proc(TScanThread& runner) {
  const std::vector<std::string>& lines = runner.Lines();
  for (size_t i = static_cast<size_t>(runner.LineIndex); i < lines.size(); ++i) {
    if (WordIs(lines[i], 0, "end_proc")) {
      runner.LineIndex = static_cast<int32_t>(i);
      return;
    }
  }
  runner.StopScript(MessageId::kNotFound, CatalogText(MessageId::kEndOfProcedure) +
                                              RawWord(runner.ScannedLine, 1).text +
                                              CatalogText(MessageId::kNotFound));
}

// The procedure's string variable "result" becomes the caller's string variable named
// like the procedure.
void EndProc(TScanThread& procedure) {
  TScanThread* caller = procedure.CallerRunner;
  if (!procedure.IsProcedureRunner || !caller) return;
  FindVar(procedure, VarKind::String, "result");
  std::string result = ReadVar(procedure, VarKind::String, "result").value_or("");
  StoreVar(*caller, VarKind::String, FindVar(*caller, VarKind::String, procedure.ProcName), 0, 0,
           result);
  if (caller->ShownInEditor) {
    // The caller waits in its call, so its watch fields are free to fill.
    caller->WatchAddPending = true;
    caller->WatchName = "$" + procedure.ProcName;
    caller->WatchValue = result;
    caller->env().host.ShowWatch(*caller);
  }
  procedure.Control.RequestStop();
}

bool BindParameter(TScanThread& procedure, const std::string& word, const std::string& value) {
  if (word.size() < 2 || (word[0] != '#' && word[0] != '$' && word[0] != '%')) return false;
  std::string name = word.substr(1);
  if (word[0] == '%') {
    // Drops the leading sign and splits off a script reference: "%items.2" gives the array items
    // in script 2. Without a dot the array belongs to the root script, even in a nested call.
    std::string array = Lower1251(value.empty() ? value : value.substr(1));
    TScanThread* owner = procedure.RootRunner;
    if (size_t dot = array.find('.'); dot != std::string::npos) {
      owner = RunnerOfScript(procedure, ResolveScriptRef(procedure, array.substr(dot + 1)));
      array.erase(dot);
    }
    if (owner) ShareArray(procedure, name, *owner, array);
    return true;
  }
  VarKind kind = word[0] == '#' ? VarKind::Number : VarKind::String;
  StoreVar(procedure, kind, FindVar(procedure, kind, name), 0, 0, value);
  return true;
}

}  // namespace

void BindProcedureParameters(TScanThread& procedure) {
  for (int n = 2;; ++n) {
    std::string word = RawWord(procedure.ProcHeader, n).text;
    if (word.empty()) return;
    size_t index = static_cast<size_t>(n - 2);
    std::string value = index < procedure.ProcParams.size() ? procedure.ProcParams[index]
                        : word[0] == '#'                     ? "0"
                                                             : "";
    if (!BindParameter(procedure, word, value)) {
      procedure.StopScript(MessageId::kUnknownVariable,
                           "(" + std::to_string(n) + CatalogText(MessageId::kUnknownVariable));
      return;
    }
  }
}

void RegisterProcedureCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("call"))] = Call;
  commands[static_cast<size_t>(CommandIndex("proc"))] = Proc;
  commands[static_cast<size_t>(CommandIndex("end_proc"))] = EndProc;
}

}  // namespace kestrix
