#include "input/recorder_commands.h"

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_ids.h"
#include "engine/options.h"

namespace kestrix {

namespace {

constexpr const char* kErrorCaption = "Kestrix Error Message";

void MacroLoad(TScanThread& runner) {
  std::string name = Arg(runner, 1);
  const std::string folder = runner.env().options.ProgramFolder();
  if (ProgramRecorder().LoadFromFile(MacroFilePath(folder, name))) return;
  RunnerHost& host = runner.env().host;
  host.BringApplicationToFront();
  host.ShowMessageBox(runner, kErrorCaption, "Error");
}

void MacroPlay(TScanThread& runner) {
  const int32_t count = IntArgOr(runner, 1, 1);
  const int32_t speed = IntArgOr(runner, 2, kNormalSpeed);
  TRecorder& recorder = ProgramRecorder();
  recorder.Stop();
  recorder.SetRepeat(count, count == kEndlessPlayCount);
  recorder.SetSpeed(speed);
  PlayForScript(runner, recorder);
}

}  // namespace

void PlayForScript(TScanThread& runner, TRecorder& recorder) {
  PlayOutcome outcome =
      recorder.Play(runner.env().desktop, [&runner] { return runner.StopRequested(); });
  if (outcome == PlayOutcome::Cancelled) {
    runner.WriteLog(runner.CommandWord, CatalogText(MessageId::kPlaybackCancelled), true);
  }
}

std::string MacroFilePath(const std::string& folder, const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos || folder.empty()) return name;
  const char last = folder.back();
  // "macros" and "a.txt" give "macros/a.txt"; a folder already ending in either slash gets no
  // second one.
  return folder + (last == '\\' || last == '/' ? "" : "/") + name;
}

void RegisterRecorderCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("macro_load"))] = MacroLoad;
  commands[static_cast<size_t>(CommandIndex("macro_play"))] = MacroPlay;
}

}  // namespace kestrix
