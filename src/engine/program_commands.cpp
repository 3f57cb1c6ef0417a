#include "engine/program_commands.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>
#include <string>

#include "base/command_line.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/win32_errors.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_ids.h"

namespace kestrix {

namespace {

using platform::Hwnd;

constexpr uint32_t kExecWaitStepMs = 50;
constexpr uint32_t kTerminateExitCode = 5;
constexpr size_t kTitleLimit = 255;
constexpr int64_t kDefaultTargetWaitMs = 10000;
constexpr int kShowNoActivate = 8;

std::atomic<TargetCursorAddress> targetCursorAddress{nullptr};

std::string RestOfLine(TScanThread& runner) {
  return Arg(runner, -1);
}

// The child starts in the folder of its program file; the arguments play no part, so a
// path among them never becomes the working folder.
std::string ChildFolder(const std::string& commandLine) {
  return FolderOfProgram(ProgramOfCommandLine(commandLine));
}

// The start is not waited for. errorlevel tells whether the program could be started.
void Exec(TScanThread& runner) {
  std::string text = RestOfLine(runner);
  platform::StartedProcess started =
      runner.env().desktop.StartProcess(text, ChildFolder(text), platform::sw::kShow);
  runner.ErrorLevel = started.started ? 0 : started.errorCode;
}

// A program that cannot be started sets errorlevel to the reason and the command ends;
// a stop during the wait ends it with the code of a process still running.
void ExecAndWait(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  std::string text = RestOfLine(runner);
  platform::StartedProcess started =
      desktop.StartProcess(text, ChildFolder(text), platform::sw::kShowNormal);
  if (!started.started) {
    runner.ErrorLevel = started.errorCode;
    return;
  }
  for (;;) {
    if (runner.StopRequested()) {
      runner.ErrorLevel = win32::kStillActive;
      return;
    }
    uint32_t code = 0;
    uint32_t result = desktop.WaitForProcessEnd(started.pid, kExecWaitStepMs, code);
    if (result != platform::kWaitTimeout) {
      runner.ErrorLevel = code;
      return;
    }
  }
}

// Every process with a shown window whose title contains the text, ignoring case, ends;
// the program's own process is spared. Each process is ended once and named in the log.
void Terminate(TScanThread& runner) {
  std::string text = Lower1251(RestOfLine(runner));
  if (text.empty()) return;
  platform::Desktop& desktop = runner.env().desktop;
  const uint32_t self = desktop.CurrentProcessId();
  std::set<uint32_t> done;
  for (Hwnd hwnd : desktop.TopLevelWindows()) {
    if (!desktop.IsWindowVisible(hwnd)) continue;
    std::string title = desktop.WindowText(hwnd).substr(0, kTitleLimit);
    if (title.empty() || Lower1251(title).find(text) == std::string::npos) continue;
    uint32_t pid = desktop.WindowProcessId(hwnd);
    if (pid == 0 || !done.insert(pid).second) continue;
    std::string who = "process " + std::to_string(pid) + " (" + title + ")";
    if (pid == self) {
      runner.WriteLog("terminate", who + " is this program: not ended");
      continue;
    }
    platform::ProcessRef process = desktop.OpenProcess(platform::access::kTerminate, pid);
    bool ended = process && desktop.TerminateProcess(process, kTerminateExitCode);
    runner.WriteLog("terminate", (ended ? "ended " : "could not end ") + who);
  }
}

uint32_t ReadTargetFlag(TScanThread& runner, std::optional<uint64_t> address) {
  uint32_t value = 0;
  size_t done = 0;
  if (!address || !runner.LineWorkProcess) return 0;
  if (!runner.env().desktop.ReadMemory(runner.LineWorkProcess, *address, &value, sizeof value,
                                       &done)) {
    return 0;
  }
  return value;
}

// Also ends on a stop: a long deadline must not keep a stopped script running.
void WaitForTarget(TScanThread& runner) {
  Clock& clock = runner.env().desktop.clock();
  const uint64_t start = clock.NowMs();
  const uint64_t deadline = start + static_cast<uint64_t>(TargetWaitMs(RestOfLine(runner)));
  TargetCursorAddress lookup = targetCursorAddress.load();
  std::optional<uint64_t> address = lookup ? lookup(runner.ClientVersion) : std::nullopt;
  do {
    clock.SleepMs(1);
    if (ReadTargetFlag(runner, address) != 0) return;
  } while (clock.NowMs() < deadline && !runner.StopRequested());
}

// Activation without an action word: restore when minimised, raise, focus, then show.
void Activate(platform::Desktop& desktop, Hwnd hwnd) {
  if (desktop.IsMinimized(hwnd)) desktop.ShowWindow(hwnd, platform::sw::kRestore);
  desktop.SetWindowPos(hwnd, platform::swp::kTop, 0, 0, 0, 0,
                       platform::swp::kNoMove | platform::swp::kNoSize);
  desktop.SetForegroundWindow(hwnd);
  desktop.ShowWindow(hwnd, kShowNoActivate);
}

void ShowWindowCommand(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  std::string text = "sw " + RestOfLine(runner);
  std::optional<int64_t> number = ParseInt64(RawWord(text, 1).text);
  Hwnd hwnd = number && *number > 0 ? static_cast<Hwnd>(*number) : 0;
  if (hwnd == 0) hwnd = runner.LineWorkWindow;
  std::string action = Upper1251(RawWord(text, 2).text);
  if (action == "HIDE") {
    desktop.ShowWindow(hwnd, platform::sw::kHide);
  } else if (action == "MAXIMIZE") {
    desktop.ShowWindow(hwnd, platform::sw::kMaximize);
  } else if (action == "MINIMIZE") {
    desktop.ShowWindow(hwnd, platform::sw::kMinimize);
  } else if (action == "RESTORE") {
    desktop.ShowWindow(hwnd, platform::sw::kRestore);
  } else if (action == "SHOW") {
    desktop.ShowWindow(hwnd, platform::sw::kShow);
  } else {
    Activate(desktop, hwnd);
  }
}

// The assistant answers the first message when it is there; the text then reaches it
// as a global atom, which the assistant reads and deletes.
void Injection(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  const Hwnd window = runner.LineWorkWindow;
  if (desktop.SendMessage(window, kAssistantMessage, 0, 0) == kAssistantPresent) {
    uint16_t atom = desktop.AddAtom(RestOfLine(runner));
    desktop.SendMessage(window, kAssistantMessage, 1, atom);
    return;
  }
  runner.PauseScript(MessageId::kAssistantMissing, CatalogText(MessageId::kAssistantMissing));
}

void Exit(TScanThread& runner) {
  runner.env().host.CloseMainWindow(runner);
}

void Put(CommandHandlers& commands, const char* word, CommandHandler handler) {
  commands[static_cast<size_t>(CommandIndex(word))] = handler;
}

}  // namespace

int64_t TargetWaitMs(const std::string& text) {
  if (std::optional<int64_t> ms = ParseInt64(text)) return std::max<int64_t>(*ms, 0);
  if (text.empty()) return kDefaultTargetWaitMs;
  int64_t unit = 1;
  std::string number = text;
  switch (LowerChar1251(text.back())) {
    case 'h':
      unit = 3600000;
      break;
    case 'm':
      unit = 60000;
      break;
    case 's':
      unit = 1000;
      break;
    default:
      break;
  }
  if (unit != 1) number.pop_back();
  std::optional<int64_t> count = ParseInt64(number);
  if (!count) return kDefaultTargetWaitMs;
  if (*count <= 0) return 0;
  if (*count > std::numeric_limits<int64_t>::max() / unit)
    return std::numeric_limits<int32_t>::max();
  return *count * unit;
}

void SetTargetCursorAddress(TargetCursorAddress lookup) {
  targetCursorAddress = lookup;
}

void RegisterProgramCommands(CommandHandlers& commands) {
  Put(commands, "exec", Exec);
  Put(commands, "execandwait", ExecAndWait);
  Put(commands, "terminate", Terminate);
  Put(commands, "waitfortarget", WaitForTarget);
  Put(commands, "showwindow", ShowWindowCommand);
  Put(commands, "injection", Injection);
  Put(commands, "exit", Exit);
}

}  // namespace kestrix
