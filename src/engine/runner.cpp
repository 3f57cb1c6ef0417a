#include "engine/runner.h"

#include <cctype>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_commands.h"
#include "engine/message_ids.h"
#include "engine/options.h"
#include "engine/procedures.h"
#include "engine/scanning.h"

namespace kestrix {

namespace {

constexpr uint32_t kTimerRowInterval = 128;
constexpr int64_t kCountdownThreshold = 1000;
constexpr int64_t kCountdownMinimum = 150;
constexpr int64_t kCountdownIntervalMs = 10;
constexpr int64_t kTabHintMs = 3000;

std::string FileNamePart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/n" and "\n" written in a message are line breaks.
std::string ExpandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == '/' || text[i] == '\\') && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct DelayUnit {
  char letter;
  size_t removed;
  int64_t factor;
};
constexpr DelayUnit kDelayUnits[] = {
    {'s', 1, 1000}, {'c', 3, 1000}, {'m', 1, 60000}, {'n', 3, 60000}, {'h', 1, 3600000},
    {'r', 4, 3600000},
};

}  // namespace

std::optional<int64_t> ParseDelayMs(const std::string& text) {
  if (auto whole = ParseInt32(text)) return *whole;
  if (text.empty()) return std::nullopt;
  char last = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
  for (const DelayUnit& unit : kDelayUnits) {
    if (unit.letter != last) continue;
    if (text.size() < unit.removed) return std::nullopt;
    auto count = ParseInt32(std::string_view(text).substr(0, text.size() - unit.removed));
    if (!count) return std::nullopt;
    return *count * unit.factor;
  }
  return std::nullopt;
}

TScanThread::TScanThread(RunnerEnvironment& environment)
    : env_(environment),
      allLines_(std::make_shared<const std::vector<std::string>>()),
      lines_(allLines_) {}

TScanThread::~TScanThread() {
  // Waits for a start that another thread may be making at this moment.
  std::call_once(started_, [] {});
  if (thread_.joinable()) {
    // The owner shuts a runner down before freeing it; this only guards against a
    // thread left running by a failed shutdown.
    Control.RequestStop();
    IsProcedureRunner = true;
    suspension_.Resume();
    thread_.join();
  }
  if (HeldKeyOwner) HeldKeyOwner->ReleaseAll();
}

// The wake-up is counted before a new thread starts: every ticket the thread takes then
// comes after it, so the start cannot end a pause that the script's first lines set.
void TScanThread::Resume() {
  suspension_.Resume();
  std::call_once(started_, [this] {
    thread_ = std::thread([this] { Execute(); });
    everStarted_ = true;
  });
}

// Only the owner joins; once EverStarted is seen the thread object no longer changes.
void TScanThread::Join() {
  if (EverStarted() && thread_.joinable()) thread_.join();
}

void TScanThread::SetLines(std::vector<std::string> lines) {
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(lines));
  std::lock_guard lock(linesMutex_);
  allLines_ = std::move(shared);
  ++linesVersion_;
}

const std::vector<std::string>& TScanThread::CurrentLines() {
  const uint64_t version = linesVersion_.load();
  if (version != linesVersionSeen_) {
    lines_ = LinesSnapshot();
    linesVersionSeen_ = version;
  }
  return *lines_;
}

std::shared_ptr<const std::vector<std::string>> TScanThread::LinesSnapshot() const {
  std::lock_guard lock(linesMutex_);
  return allLines_;
}

void TScanThread::SetWorkProcess(platform::ProcessRef process) {
  std::lock_guard lock(linesMutex_);
  workProcess_ = std::move(process);
  ++workProcessVersion_;
}

platform::ProcessRef TScanThread::WorkProcess() const {
  std::lock_guard lock(linesMutex_);
  return workProcess_;
}

// ---------------------------------------------------------------------------------------
// The thread body.

void TScanThread::Execute() {
  threadId_ = std::this_thread::get_id();
  // A priority only takes effect on the thread itself.
  if (StartPriority != kInheritedPriority) env_.desktop.SetThreadPriority(StartPriority);
  if (IsProcedureRunner && !StopRequested()) {
    StartTick = 0;
    Reset();
    BindProcedureParameters(*this);
  } else {
    RootRunner = nullptr;
  }
  ChildRunner = nullptr;
  Step step = Step::LoopTop;
  while (step != Step::ThreadEnd) {
    try {
      if (step == Step::LoopTop) step = LoopTop() ? Step::Initialise : Step::ThreadEnd;
      if (step == Step::Initialise) {
        Initialise();
        step = Step::PassStart;
      }
      if (step == Step::PassStart) step = RunPass();
    } catch (const ScriptError& error) {
      ErrorStop(error.kind() + " " + error.description(), true);
      step = Step::LoopTop;
    } catch (const std::exception& error) {
      ErrorStop(error.what(), true);
      step = Step::LoopTop;
    } catch (...) {
      ErrorStop("", false);
      step = Step::LoopTop;
    }
  }
  ended_ = true;
  Wake.Notify();  // a caller waiting for its procedure
  if (refreshOnEnd_) env_.host.ThreadEnded(*this);
}

// Returns false when the thread is to end.
bool TScanThread::LoopTop() {
  if (!IsProcedureRunner) Reset();
  // The ticket comes before the test: a stop and resume that arrive between the test
  // and the wait below (a caller ending its procedure, a shutdown) then end the wait at
  // once instead of being lost.
  auto ticket = suspension_.Take();
  if (IsProcedureRunner && StopRequested()) {
    refreshOnEnd_ = false;
    if (LogScriptEvents) WriteLog("", "proc " + RawWord(ProcHeader, 1).text + " finished", true);
    env_.host.ReleaseHintWindow(*this);
    return false;
  }
  if (ShownInEditor) env_.host.RefreshRunButtons(*this);
  if (StopRequested()) suspension_.Wait(ticket, SuspendPoint::Idle);
  WatchChanged = true;
  WatchNames.assign(1, "timer");
  return true;
}

void TScanThread::Initialise() {
  if (WatchNames.empty()) WatchNames.assign(1, "timer");
  uint32_t now = env_.desktop.clock().TickCount();
  StartTick = now;
  for (auto& tick : TimerStartTicks) tick = now;
  NextTimerShow = now;
  const RunnerOptions& options = env_.options;
  MouseClickDelay = options.mouseClicksDelay;
  SendExDelay = options.sendExDelayDefault;
  EmptyLineDelay = options.EmptyLineDelayText();
  ClientVersion = static_cast<uint8_t>(options.clientVersion.load());
  PostMethod = static_cast<uint8_t>(options.postMethod.load());
  LogScriptEvents = false;
  LogEnabled = 1;
  lastFailure_ = MessageId::kNone;
  LogCommands = ShownInEditor ? options.loggingCommands.load() : false;
  SavedCursorPos = {};
  ClickOffsetX = 0;
  ClickOffsetY = 0;
  FindOffsetX = 0;
  FindOffsetY = 0;
}

// The checks at the start of a pass and of every line: a stop resets the script and goes
// back to the loop top; a runner that is no longer running suspends itself and starts
// afresh when resumed.
std::optional<TScanThread::Step> TScanThread::StoppedOrIdle() {
  auto ticket = suspension_.Take();
  // Running is read before StopRequested: a stop sets StopRequested first, so a runner
  // that sees itself no longer running because of a stop also sees the stop and resets,
  // instead of going idle with the old variables.
  const bool running = Running();
  if (StopRequested()) {
    Reset();
    Control.MarkIdle();
    return Step::LoopTop;
  }
  if (!running) {
    suspension_.Wait(ticket, SuspendPoint::Idle);
    return Step::Initialise;
  }
  return std::nullopt;
}

TScanThread::Step TScanThread::RunPass() {
  for (;;) {
    LineDelaySetByScript = false;
    ShowRemainingWait = env_.options.showRemainingWait;
    if (auto next = StoppedOrIdle()) return *next;
    env_.desktop.clock().YieldOnce();
    LineIndex = 0;
    while (LineIndex < static_cast<int32_t>(CurrentLines().size())) {
      Step next = ExecuteLine();
      if (next != Step::NextLine) {
        if (next == Step::PassStart) break;
        return next;
      }
      ++LineIndex;
    }
  }
}

TScanThread::Step TScanThread::ExecuteLine() {
  LineWorkWindow = WorkWindow;
  if (const uint64_t version = workProcessVersion_.load(); version != workProcessSeen_) {
    LineWorkProcess = WorkProcess();
    workProcessSeen_ = version;
  }
  if (auto next = StoppedOrIdle()) return *next;
  if (ShownInEditor && env_.options.showScriptProcessing) env_.host.ShowCurrentLine(*this);
  auto ticket = suspension_.Take();
  if (Paused()) {
    if (TScanThread* child = ChildRunner) child->Control.Pause();
    suspension_.Wait(ticket, SuspendPoint::Paused);
    if (Step next = AfterPause(); next != Step::NextLine) return next;
  }
  if (ShownInEditor && env_.options.showTimerVar) ShowTimerRow();
  const std::vector<std::string>& lines = CurrentLines();
  const int32_t index = LineIndex;
  if (index < 0 || index >= static_cast<int32_t>(lines.size())) return Step::PassStart;
  if (env_.textPathOnly) {
    ScannedLine = lines[static_cast<size_t>(index)];
    return RunScannedLine();
  }
  return RunPlannedLine(plans_.PlanOf(*this, lines_, index, env_.evaluator.ReservedWordsVersion()));
}

// After a pause the script goes on at the line LineIndex now holds (the interface may
// have moved it to the caret), unless a stop came meanwhile.
TScanThread::Step TScanThread::AfterPause() {
  if (TScanThread* child = ChildRunner) {
    child->Control.ReleasePause();
    child->Resume();
  }
  ShowRemainingWait = env_.options.showRemainingWait;
  SendExDelay = env_.options.sendExDelayDefault;
  return StopRequested() ? Step::PassStart : Step::NextLine;
}

TScanThread::Step TScanThread::RunScannedLine() {
  bool stepping = ShownInEditor && StepMode() && Paused();
  if (ScannedLine.empty()) {
    DelayRoutine(EmptyLineDelay);
    return StopRequested() ? Step::PassStart : Step::NextLine;
  }
  CutLineComment(ScannedLine);
  TrimTrailingBlanks(ScannedLine);
  if (OpensBlockComment(ScannedLine)) {
    int end = FindBlockCommentEnd(*lines_, LineIndex);
    if (end >= 0) {
      LineIndex = end;
      return Step::NextLine;
    }
  }
  CommandWord = env_.evaluator.EvalWord(*this, ScannedLine, 0);
  if (std::optional<Step> end = AfterCommandWord(stepping)) return *end;
  if (LogCommands) LogCommandLine(*this);
  RunCommand(CommandIndex(CommandWord));
  return Step::NextLine;
}

// The same steps as RunScannedLine, with what depends only on the line's text taken from
// its plan.
TScanThread::Step TScanThread::RunPlannedLine(const LinePlan& plan) {
  bool stepping = ShownInEditor && StepMode() && Paused();
  if (plan.rawEmpty) {
    ScannedLine.clear();
    DelayRoutine(EmptyLineDelay);
    return StopRequested() ? Step::PassStart : Step::NextLine;
  }
  // A line its form runs needs no copy of its text: only commands, the command log and
  // an error stop within the line read it.
  const bool copyText = plan.form == FastForm::None;
  if (copyText) ScannedLine = plan.text;
  if (plan.blockCommentEnd >= 0) {
    LineIndex = plan.blockCommentEnd;
    return Step::NextLine;
  }
  CommandWord = plan.commandWord;
  if (std::optional<Step> end = AfterCommandWord(stepping)) return *end;
  if (LogCommands) {
    if (!copyText) ScannedLine = plan.text;
    LogCommandLine(*this);
  }
  if (RunFastForm(*this, plan)) return Step::NextLine;
  if (!copyText) ScannedLine = plan.text;
  RunCommand(plan.commandIndex);
  return Step::NextLine;
}

// The line delay and the client check between the command word and the command; a step
// when the line ends there.
std::optional<TScanThread::Step> TScanThread::AfterCommandWord(bool stepping) {
  if (CommandWord.empty()) {
    if (!stepping) DelayRoutine(EmptyLineDelay);
    return StopRequested() ? Step::PassStart : Step::NextLine;
  }
  // A delay of "0" waits for nothing: most scripts run so, and skip the call.
  if (!stepping && !LineDelayIsZero()) DelayRoutine(lineDelay_);
  if (StopRequested()) return Step::PassStart;
  if (ClientCheckFails()) {
    --LineIndex;
    return Step::NextLine;
  }
  return std::nullopt;
}

// The work process must answer at once; otherwise the script pauses on this line.
bool TScanThread::ClientCheckFails() {
  if (!env_.options.pauseOnClientClose) return false;
  uint32_t result = env_.desktop.WaitForInputIdle(LineWorkProcess, 0);
  if (result == platform::kWaitIdle) return false;
  const MessageId id =
      result == platform::kWaitTimeout ? MessageId::kClientNearlyDead : MessageId::kClientDead;
  PauseScript(id, CatalogText(id));
  return true;
}

void TScanThread::RunCommand(int index) {
  if (RunsAsUnknown(index)) {
    if (CommandWord[0] != ':' && env_.options.stopOnUnknownCommand) {
      PauseScript(MessageId::kUnknownCommand,
                  CatalogText(MessageId::kUnknownCommand) + CommandWord);
    }
    return;
  }
  if (CommandHandler handler = env_.commands[static_cast<size_t>(index)]) handler(*this);
}

void TScanThread::ShowTimerRow() {
  uint32_t now = env_.desktop.clock().TickCount();
  if (static_cast<int32_t>(now - NextTimerShow) <= 0) return;
  NextTimerShow = now + kTimerRowInterval;
  WatchChanged = false;
  WatchName = "timer";
  WatchValue = std::to_string(now - StartTick);
  env_.host.ShowWatch(*this);
}

void TScanThread::ErrorStop(const std::string& failureText, bool knownKind) {
  std::string failure = failureText;
  if (!knownKind) {
    failure = MessageCatalog::LanguageBase() == kLanguageBuiltIn
                  ? Utf8ToCp1251("Абсолютно неизвестная ошибка.")
                  : std::string("Unknown");
    env_.host.ShowTabHint(*this, failure);
    PollingWait(kTabHintMs);
    WriteLog(CommandWord, failure, true);
  }
  Control.Stop();
  endedWithError_ = true;
  Reset();
  ShowFailure(MessageId::kScriptError, "(" + std::to_string(LineIndex.load()) +
                                           CatalogText(MessageId::kScriptError) + failure + "\r\n" +
                                           ScannedLine);
}

void TScanThread::Reset() {
  // Outside the store lock: letting go of a key waits for its holder's last key-up.
  if (HeldKeyOwner) HeldKeyOwner->ReleaseAll();
  auto vars = Vars.Lock();
  vars->NumVars.clear();
  vars->StrVars.clear();
  vars->ArrayVars.clear();
  ForStack.clear();
  RepeatStack.clear();
  GosubStack.clear();
  if (StartTick != 0) ProcParams.clear();
  WatchNames.assign(1, "timer");
}

// ---------------------------------------------------------------------------------------
// Delays and messages.

// At least one millisecond, as the polls it replaces slept.
void TScanThread::PollingWait(int64_t ms) {
  Clock& clock = env_.desktop.clock();
  const uint64_t deadline = clock.NowMs() + static_cast<uint64_t>(std::max<int64_t>(ms, 0));
  clock.SleepMs(1);
  Wake.SleepUntil(clock, deadline, [this] { return StopRequested(); });
}

void TScanThread::DelayRoutine(const std::string& text) {
  Clock& clock = env_.desktop.clock();
  if (text.empty() || text == "0") return;
  if (text == "1") {
    clock.SleepMs(1);
    return;
  }
  const int64_t start = static_cast<int64_t>(clock.NowMs());
  std::optional<int64_t> delay = ParseDelayMs(text);
  if (!delay) {
    StopScript(MessageId::kBadLineDelay, CatalogText(MessageId::kBadLineDelay));
    return;
  }
  const bool countdown = *delay > kCountdownThreshold && ShowRemainingWait && ShownInEditor;
  if (countdown) {
    WaitPanelVisible = true;
    Countdown(*delay);
  }
  // The deadline is kept in 64 bits, so a delay across the wrap of the 32-bit tick
  // count, or a negative one, still ends when it should. The wait sleeps until the
  // deadline or a stop; while the countdown is shown it wakes every ten milliseconds to
  // show the time left. A pause does not end it.
  const int64_t deadline = start + *delay;
  const auto stopped = [this] { return StopRequested(); };
  clock.SleepMs(1);
  for (;;) {
    const int64_t now = static_cast<int64_t>(clock.NowMs());
    if (now >= deadline || StopRequested()) break;
    if (!countdown) {
      Wake.SleepUntil(clock, static_cast<uint64_t>(deadline), stopped);
      continue;
    }
    Wake.SleepUntil(clock, static_cast<uint64_t>(std::min(deadline, now + kCountdownIntervalMs)),
                    stopped);
    const int64_t remaining = deadline - static_cast<int64_t>(clock.NowMs());
    if (remaining > kCountdownMinimum) Countdown(remaining);
  }
  if (countdown) {
    WaitPanelVisible = false;
    MessageText.clear();
    env_.host.ShowWaitPanel(*this);
  }
}

void TScanThread::Countdown(int64_t remainingMs) {
  MessageText = std::to_string(remainingMs);
  env_.host.ShowWaitPanel(*this);
}

void TScanThread::ShowMessage(const std::string& text) {
  if (LineWorkWindow != 0) {
    env_.desktop.SetForegroundWindow(LineWorkWindow);
    env_.desktop.clock().SleepMs(1);
    env_.host.BringApplicationToFront();
  }
  const std::string shown = ExpandLineBreaks(text);
  const RunnerOptions& options = env_.options;
  if (options.toLog) WriteLog(CommandWord, shown);
  MessageOutput output = options.output;
  LastMessageBoxed = output == MessageOutput::MessageBox;
  std::string fileName = FileNamePart(FileName());
  if (LastMessageBoxed) {
    std::string caption = options.MainCaption().substr(0, 7) + " Message  (" + ScriptName + ": " +
                          fileName + ")";
    env_.host.ShowMessageBox(*this, caption, shown);
  } else if (output == MessageOutput::Hint) {
    env_.host.ShowTabHint(*this, ScriptName + ": " + fileName + "\r\n" + shown);
    PollingWait(kTabHintMs);
  }
}

void TScanThread::FailLine(MessageId id, const std::string& text) {
  ShowFailure(id, text);
  if (LastMessageBoxed) MarkStopped();
}

void TScanThread::StopScript(MessageId id, const std::string& text, StopMessage where) {
  MarkStopped();
  switch (where) {
    case StopMessage::AsOptionsSay:
      ShowFailure(id, text);
      return;
    case StopMessage::ErrorBox:
      lastFailure_ = id;
      env_.host.BringApplicationToFront();
      env_.host.ShowMessageBox(*this, kErrorBoxCaption, text);
      return;
    case StopMessage::NotShown:
      lastFailure_ = id;
      return;
  }
}

void TScanThread::PauseScript(MessageId id, const std::string& text) {
  Control.Pause();
  env_.host.PressPause(*this);
  ShowFailure(id, text);
}

void TScanThread::WriteLog(const std::string& commandWord, const std::string& text, bool force) {
  if (LogEnabled <= 0) return;
  if (StopRequested() && !force) return;
  env_.host.WriteLogLine(*this, commandWord, text);
}

}  // namespace kestrix
