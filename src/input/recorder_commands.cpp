#include "input/recorder_commands.h"

#include <mutex>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"

namespace kestrix {

namespace {

constexpr const char* kErrorCaption = "Kestrix Error Message";

std::mutex folderMutex;
std::optional<std::string> programFolder;

int32_t WordAsNumber(TScanThread& runner, int n, int32_t fallback) {
  return StrToIntDef(runner.env().evaluator.EvalWord(runner, runner.ScannedLine, n), fallback);
}

void MacroLoad(TScanThread& runner) {
  std::string name = runner.env().evaluator.EvalWord(runner, runner.ScannedLine, 1);
  if (ProgramRecorder().LoadFromFile(MacroFilePath(name))) return;
  RunnerHost& host = runner.env().host;
  host.BringApplicationToFront();
  host.ShowMessageBox(runner, kErrorCaption, "Error");
}

void MacroPlay(TScanThread& runner) {
  const int32_t count = WordAsNumber(runner, 1, 1);
  const int32_t speed = WordAsNumber(runner, 2, kNormalSpeed);
  TRecorder& recorder = ProgramRecorder();
  recorder.Stop();
  recorder.SetRepeat(count, count == kEndlessPlayCount);
  recorder.SetSpeed(speed);
  PlayForScript(runner, recorder);
}

}  // namespace

void PlayForScript(TScanThread& runner, TRecorder& recorder) {
  PlayOutcome outcome =
      recorder.Play(runner.env().desktop, [&runner] { return runner.StopRequested.load(); });
  if (outcome == PlayOutcome::Cancelled) {
    runner.WriteLog(runner.CommandWord, Utf8ToCp1251("Воспроизведение прервано."), true);
  }
}

void SetProgramFolder(std::optional<std::string> folder) {
  std::lock_guard lock(folderMutex);
  programFolder = std::move(folder);
}

std::string MacroFilePath(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) return name;
  std::lock_guard lock(folderMutex);
  if (!programFolder || programFolder->empty()) return name;
  const char last = programFolder->back();
  return *programFolder + (last == '\\' || last == '/' ? "" : "/") + name;
}

void RegisterRecorderCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("macro_load"))] = MacroLoad;
  commands[static_cast<size_t>(CommandIndex("macro_play"))] = MacroPlay;
}

}  // namespace kestrix
