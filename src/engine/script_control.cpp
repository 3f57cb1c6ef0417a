#include "engine/script_control.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_ids.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

struct Target {
  int slot = -1;
  TScanThread* runner = nullptr;
};

std::string FileNamePart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The runner executing a procedure acts for the script that called it.
bool IsOwn(const TScanThread& caller, const TScanThread& runner) {
  return &runner == &caller || &runner == caller.RootRunner;
}

// Which of the words "all" and "allex" a command takes as groups of scripts; otherwise
// they are file names like any other.
enum class Groups { None, All, AllAndAllEx };

// Word 1 of a control command: a script number, a group or the name of a script's file.
// An unknown name is logged; a slot without a runner is skipped.
std::vector<Target> ResolveTargets(TScanThread& caller, const std::string& word, Groups groups) {
  const RunnerTable* table = caller.env().runners;
  std::vector<Target> targets;
  if (!table) return targets;
  if (std::optional<int64_t> number = ParseInt64(word)) {
    if (*number >= 0 && *number < RunnerTable::kSlots) {
      int slot = static_cast<int>(*number);
      if (TScanThread* runner = table->At(slot)) targets.push_back({slot, runner});
    }
    return targets;
  }
  std::string lower = Lower1251(word);
  bool all = groups != Groups::None && lower == "all";
  bool allEx = groups == Groups::AllAndAllEx && lower == "allex";
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table->At(slot);
    if (!runner) continue;
    if (all || (allEx && !IsOwn(caller, *runner))) {
      targets.push_back({slot, runner});
    } else if (!all && !allEx && FileNamePart(runner->FileName()) == word) {
      return {{slot, runner}};
    }
  }
  if (!all && !allEx) caller.WriteLog("", "'" + word + "' not found.");
  return targets;
}

// A command that also acts on its own script does that last, so that its own stop does
// not cut the others short.
void OwnLast(const TScanThread& caller, std::vector<Target>& targets) {
  std::stable_partition(targets.begin(), targets.end(),
                        [&](const Target& t) { return !IsOwn(caller, *t.runner); });
}

Clock& ClockOf(TScanThread& runner) {
  return runner.env().desktop.clock();
}

// The slot's lock for the caller; not owned when the caller was stopped while it waited
// (the runner holding the lock may be waiting for the caller).
std::unique_lock<std::mutex> LockForScript(TScanThread& caller, int slot) {
  const RunnerTable* table = caller.env().runners;
  Clock& clock = ClockOf(caller);
  return LockSlot(
      *table, slot, [&] { clock.SleepMs(1); }, [&] { return caller.StopRequested(); });
}

// ---- pause_script, resume_script ------------------------------------------------------

void PauseOne(TScanThread& runner) {
  runner.Control.Pause();
  if (runner.ShownInEditor) runner.env().host.PressPause(runner);
}

void PauseScript(TScanThread& caller) {
  std::string word = Arg(caller, 1);
  if (word.empty()) return PauseOne(caller);
  for (const Target& t : ResolveTargets(caller, word, Groups::AllAndAllEx)) {
    if (t.runner->Running() && !t.runner->Paused()) PauseOne(*t.runner);
  }
}

void ResumeScript(TScanThread& caller) {
  std::string word = Arg(caller, 1);
  if (word.empty()) return;
  for (const Target& t : ResolveTargets(caller, word, Groups::All)) {
    TScanThread& runner = *t.runner;
    if (!runner.Control.ReleasePause()) continue;
    if (runner.ShownInEditor) runner.env().host.ReleasePause(runner);
    runner.Resume();
  }
}

// ---- stop_script ----------------------------------------------------------------------

// The flags of a stop; a runner suspended in its pause is woken to see them (one waiting
// in a prompt sees them by itself).
void StopOne(TScanThread& runner) {
  const bool suspendedInPause = runner.suspension().Where() == SuspendPoint::Paused;
  if (runner.Control.Stop() || suspendedInPause) runner.Resume();
  if (runner.ShownInEditor) runner.env().host.ShowStopped(runner);
}

void StopTargets(TScanThread& caller, std::vector<Target> targets) {
  OwnLast(caller, targets);
  for (const Target& t : targets) {
    if (IsOwn(caller, *t.runner)) {
      StopOne(*t.runner);
      continue;
    }
    std::unique_lock lock = LockForScript(caller, t.slot);
    if (!lock.owns_lock()) return;
    StopOne(*t.runner);
  }
}

void StopScript(TScanThread& caller) {
  try {
    std::string word = Arg(caller, 1);
    if (word.empty()) return StopOne(caller);
    StopTargets(caller, ResolveTargets(caller, word, Groups::AllAndAllEx));
  } catch (const ScriptError&) {
    throw;
  } catch (const std::exception&) {
    caller.env().host.ShowTabHint(caller, CatalogText(MessageId::kStopFailed));
  }
}

// ---- start_script ---------------------------------------------------------------------

// Stops whatever the target is doing and waits until its thread has gone idle. False
// when the caller was stopped meanwhile or the target's thread has ended.
bool BringToIdle(TScanThread& caller, TScanThread& target) {
  Suspension& suspension = target.suspension();
  const uint64_t entered = suspension.WaitsEntered();
  SuspendPoint where = suspension.Where();
  if (!target.EverStarted() || where == SuspendPoint::Idle) return true;
  target.Control.RequestStop();
  Clock& clock = ClockOf(caller);
  for (;;) {
    if (target.Ended()) return false;
    where = suspension.Where();
    if (where == SuspendPoint::Idle && suspension.WaitsEntered() > entered) return true;
    // A pause taken before the stop was seen holds the thread; woken, it goes idle.
    if (where == SuspendPoint::Paused) {
      target.Control.ReleasePause();
      target.Resume();
    }
    if (caller.StopRequested()) return false;
    clock.SleepMs(1);
  }
}

// Restarts the target from line 0 with the lines it holds. False when nothing started.
bool StartOne(TScanThread& caller, const Target& t) {
  TScanThread& target = *t.runner;
  // A runner without lines would run empty passes for ever; the Start button refuses it too.
  if (target.LinesSnapshot()->empty()) return false;
  std::unique_lock lock = LockForScript(caller, t.slot);
  if (!lock.owns_lock()) return false;
  RunnerHost& host = target.env().host;
  if (target.ShownInEditor) host.ShowStarted(target);
  if (!BringToIdle(caller, target)) return false;
  const bool wasRunning = target.Running();
  if (!wasRunning) {
    if (target.WorkWindow == 0) BindToGameClient(target);
    target.ClearEndedWithError();
  }
  target.Control.Start();
  if (!wasRunning && target.ShownInEditor) host.ShowStarted(target);
  target.Resume();
  return true;
}

// Waits until the target ends or is removed, or the caller is stopped. The caller's stop
// wakes it at once; the target, which the interface may free meanwhile, is looked at
// every few milliseconds instead of being watched.
void AwaitEnd(TScanThread& caller, const Target& t) {
  constexpr uint64_t kTargetLookMs = 10;
  Clock& clock = ClockOf(caller);
  const RunnerTable* table = caller.env().runners;
  const auto ended = [&] {
    return table->At(t.slot) != t.runner || !t.runner->Running() || caller.StopRequested();
  };
  while (!ended()) caller.Wake.SleepUntil(clock, clock.NowMs() + kTargetLookMs, ended);
}

void StartTarget(TScanThread& caller, const Target& t, bool wait) {
  if (StartOne(caller, t) && wait) AwaitEnd(caller, t);
}

void StartScript(TScanThread& caller) {
  std::string word = Arg(caller, 1);
  if (word.empty()) return;
  bool wait = Lower1251(Arg(caller, 2)) == "wait";
  // A number or a name gives at most one target.
  std::vector<Target> targets = ResolveTargets(caller, word, Groups::None);
  if (!targets.empty()) StartTarget(caller, targets.front(), wait);
}

// ---- load_script ----------------------------------------------------------------------

// A bare name lies in the folder Scripts of the program's folder.
std::string ScriptPath(TScanThread& runner, const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  std::string folder = runner.env().options.ProgramFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += kSeparator;
  return folder + "Scripts" + kSeparator + name;
}

// The script goes on with its new text from line 0, without a stop.
void ReplaceOwnText(TScanThread& runner, std::vector<std::string> lines) {
  runner.LineIndex = -1;  // the loop's step after this line makes it 0
  runner.SetLines(std::move(lines));
  runner.LineDelay.Set(runner.env().options.LineDelayText());
}

void LoadScript(TScanThread& caller) {
  std::string numberText = Arg(caller, 1);
  int number = StrToIntStrict(numberText);
  if (number < 0 || number >= RunnerTable::kSlots) {
    throw ScriptError(kRangeError, "there is no script " + numberText);
  }
  std::string path = ScriptPath(caller, Arg(caller, -2));
  std::optional<std::vector<std::string>> lines = ReadScriptLines(path);
  if (!lines) {
    caller.WriteLog("", "'" + path + "' not found.");
    return;
  }
  caller.env().host.ShowLoadedScript(caller, number, path, *lines);
  const RunnerTable* table = caller.env().runners;
  TScanThread* target = table ? table->At(number) : nullptr;
  if (!target) {
    caller.WriteLog("", "'" + numberText + "' not found.");
    return;
  }
  target->SetFileName(path);
  target->ShownInEditor = true;
  if (!target->Running()) return target->SetLines(std::move(*lines));
  if (IsOwn(caller, *target)) return ReplaceOwnText(*target, std::move(*lines));
  StopTargets(caller, {{number, target}});
  target->SetLines(std::move(*lines));
  StartTarget(caller, {number, target}, false);
}

}  // namespace

std::optional<std::vector<std::string>> ReadScriptLines(const std::string& path1251) {
  // A path, not a narrow name: a Windows build would read a narrow name in the ANSI code
  // page, not as the UTF-8 it is.
  std::ifstream in(FileSystemPath(path1251), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void RegisterScriptControlCommands(CommandHandlers& commands) {
  auto put = [&commands](std::string_view word, CommandHandler handler) {
    commands[static_cast<size_t>(CommandIndex(word))] = handler;
  };
  put("pause_script", PauseScript);
  put("resume_script", ResumeScript);
  put("stop_script", StopScript);
  put("start_script", StartScript);
  put("load_script", LoadScript);
}

}  // namespace kestrix
