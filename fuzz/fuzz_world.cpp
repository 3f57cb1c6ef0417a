/*
 * Builds the one world that the fuzz targets run in and cleans up between inputs. World creates it
 * at the first call, with a scratch folder that lasts until the process exits. A target either
 * takes a reset runner from Idle and calls the evaluator on its own thread, or gives lines to
 * RunScript, which starts slot 0, polls it and then brings all slots to rest. Both use the same
 * table, so state left in a runner could otherwise pass from one input to the next.
 */
#include "fuzz_world.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/command_set.h"
#include "engine/command_table.h"
#include "platform/sim/scenario.h"

namespace kestrix::fuzz {

namespace {

// A script under fuzzing must not reach the machine's files or programs. The readers of
// array and macro files have targets of their own (a script could name a device that
// never ends).
constexpr const char* kWithheld[] = {
    "exec",        "execandwait", "filerename",  "filecopy",   "filedelete",   "filesetattr",
    "filesetdate", "dircreate",   "dirremove",   "dir",        "save_array",   "load_array",
    "macro_load",  "printscreen", "load_script", "pluginload", "pluginreload", "pluginunload",
};

constexpr auto kScriptTime = std::chrono::milliseconds(200);

// A withheld word keeps its place in the table but has a null handler. The index is used
// unchecked, so a word in the list must be one that CommandIndex knows.
CommandHandlers SafeCommands() {
  CommandHandlers commands = AllCommandHandlers();
  for (const char* word : kWithheld) commands[static_cast<size_t>(CommandIndex(word))] = nullptr;
  return commands;
}

bool SittingIdle(TScanThread& runner) {
  return !runner.Running() && runner.suspension().Where() == SuspendPoint::Idle;
}

}  // namespace

// Members are built in the order the class declares them, so the evaluator, commands, desktop,
// host and options exist before the environment that takes them, and the table comes last of
// these.
FuzzWorld::FuzzWorld()
    : commands(SafeCommands()),
      desktop_(sim::ParseScenario("{}").scenario, clock_),
      environment_{desktop_, host_, options_, evaluator, commands},
      table_(environment_) {
  // The process id keeps fuzzers that run side by side out of each other's folder.
  folder_ = (std::filesystem::temp_directory_path() / ("kestrix_fuzz_" + std::to_string(getpid())))
                .string();
  std::filesystem::create_directories(std::filesystem::path(folder_) / "Scripts");
  options_.SetProgramFolder(folder_);
  options_.SetLineDelayText("0");
  options_.output = MessageOutput::Devnull;
}

FuzzWorld::~FuzzWorld() {
  // Runners are shut down before their folder goes. The error_code overload keeps a failed removal
  // from throwing out of the destructor.
  table_.ShutdownAll();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TScanThread& FuzzWorld::Idle(int slot) {
  TScanThread& runner = table_.Create(slot);
  runner.Reset();
  runner.Control.CancelStop();
  return runner;
}

void FuzzWorld::RunScript(std::vector<std::string> lines) {
  NoWindowControls controls(std::move(lines), "0");
  if (!StartRunner(table_, 0, controls)) return;
  TScanThread& runner = *table_.At(0);
  const auto deadline = std::chrono::steady_clock::now() + kScriptTime;
  while (!SittingIdle(runner) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Every script the input started is stopped, so the next input begins from rest.
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    // All slots are told to stop before any is waited for, so the scripts wind down together.
    if (TScanThread* other = table_.At(slot)) StopRunner(*other, controls);
  }
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* other = table_.At(slot);
    // A runner that never started or has ended may never sit idle, hence the extra tests. This
    // wait has no deadline.
    while (other && other->EverStarted() && !other->Ended() && !SittingIdle(*other)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

FuzzWorld& World() {
  static FuzzWorld world;
  return world;
}

std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Text after the last line feed always forms a line, even when empty: "a\r\nb" gives "a" and "b",
// "a\n" gives "a" and "", and empty text gives one empty line. Only one carriage return is dropped
// from a line's end.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace kestrix::fuzz
