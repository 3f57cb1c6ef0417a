#pragma once
// The runner of one script: a thread that executes the script's lines one at a time,
// with the context the commands work on. A runner is created once for its script number
// and reused from run to run: when a script stops, the runner clears its variables and
// suspends itself; starting the script again resumes the same thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/held_keys.h"
#include "engine/line_plan.h"
#include "engine/message_ids.h"
#include "engine/runner_control.h"
#include "engine/runner_wait.h"
#include "engine/script_index.h"
#include "engine/suspension.h"
#include "engine/variables.h"
#include "platform/desktop.h"

namespace kestrix {

class Evaluator;
class MouseOptions;
class RandomSource;
class RunnerHost;
class RunnerOptions;
class RunnerTable;
class SetTargets;
class TScanThread;

using CommandHandler = void (*)(TScanThread& runner);
// One slot per command word; an empty slot is a command not built in this program yet,
// and its lines are skipped.
using CommandHandlers = std::array<CommandHandler, 124>;

// What every runner of the program shares.
struct RunnerEnvironment {
  platform::Desktop& desktop;
  RunnerHost& host;
  RunnerOptions& options;
  Evaluator& evaluator;
  const CommandHandlers& commands;
  // The table whose runners script references reach; set by the table itself.
  const RunnerTable* runners = nullptr;
  // The mouse commands' options (engine/mouse_commands.h); null: the defaults.
  MouseOptions* mouse = nullptr;
  // The random source of click ranges and the random word (engine/random_source.h);
  // null: the program's own.
  RandomSource* random = nullptr;
  // The targets of set that later subsystems provide (engine/set_command.h); none until
  // the program points this at its own registry.
  const SetTargets* setTargets = nullptr;
  // How get color reads a point: the color function's reading (x, y, a window handle or
  // 0, abs), which the inspect layer provides; it gives the colour number, "-1" when the
  // screen cannot be read and "-6" when the capture fails. Null: get color reads itself.
  std::string (*readPointColour)(TScanThread& runner, platform::Point point,
                                 platform::Hwnd handle, bool abs) = nullptr;
  // Runs every line through its text, without the prepared forms of the lines; the
  // tests compare the two paths with it.
  bool textPathOnly = false;
};

// Where the message of a stop goes.
enum class StopMessage {
  AsOptionsSay,  // where the options send messages
  ErrorBox,      // an error box of the main window, brought to the front
  NotShown,      // nowhere: the options ask for a silent stop
};

// A text that the interface thread and the runner both write.
class LockedString {
 public:
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    ++version_;
  }
  // Copies the text into `into` only when it was set since `seen` was last updated, so
  // that a reader that runs every line takes no lock while it stays the same.
  // True when it copied.
  bool CopyIfChanged(std::string& into, uint64_t& seen) const {
    if (version_.load(std::memory_order_acquire) == seen) return false;
    std::lock_guard lock(mutex_);
    into = text_;
    seen = version_.load();
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  // Counts the sets, starting above the reader's initial 0.
  std::atomic<uint64_t> version_{1};
};

// What only the runner's own thread uses from line to line: the block index of the lines
// it runs, for its commands' block scans.
struct RunnerFrame {
  ScriptIndex blocks;
  // The lines of a command whose lines were replaced while it ran, indexed for that one
  // command.
  ScriptIndex blocksOfReplacedLines;
};

// The fields a runner holds besides its thread. Fields that other threads write
// (flags, LineIndex, the work window) are atomic; the script's lines and the work
// process are swapped whole under a lock.
struct RunnerContext {
  // The script's variables, reached by other scripts through script references.
  VariableStore Vars;
  std::vector<std::string> WatchNames{"timer"};
  std::vector<ForFrame> ForStack;
  std::vector<RepeatFrame> RepeatStack;
  std::vector<int32_t> GosubStack;

  // Wakes the runner's waits inside a line; a stop or a pause wakes them through it.
  RunnerWake Wake;
  // Whether the script runs, is paused or told to stop; other threads change it only
  // through its operations.
  RunnerControl Control{Wake};
  bool StopRequested() const { return Control.StopRequested(); }
  bool Paused() const { return Control.Paused(); }
  bool Running() const { return Control.Running(); }
  bool StepMode() const { return Control.StepMode(); }
  std::atomic<bool> WaitPanelVisible{false};
  std::atomic<bool> ShownInEditor{false};
  std::atomic<int32_t> LineIndex{0};
  std::atomic<platform::Hwnd> WorkWindow{0};
  std::atomic<uint32_t> WorkProcessId{0};

  // What the wait panel shows (the time left of a long wait), and the value of a prompt
  // while its dialog is open; a message's text goes to ShowMessage instead.
  std::string MessageText;
  // The target of the set line being executed; a prompt takes its mode from the sign.
  std::string PromptTarget;
  uint8_t ClientVersion = 0;
  uint8_t PostMethod = 0;
  bool WatchChanged = false;
  std::string WatchName;
  std::string WatchValue;
  bool WatchAddPending = false;
  std::atomic<uint32_t> StartTick{0};
  std::array<std::atomic<uint32_t>, 4> TimerStartTicks{};
  uint32_t NextTimerShow = 0;
  std::atomic<bool> IsProcedureRunner{false};
  platform::Hwnd LineWorkWindow = 0;
  platform::ProcessRef LineWorkProcess;
  TScanThread* RootRunner = nullptr;
  TScanThread* CallerRunner = nullptr;
  TScanThread* SelfRunner = nullptr;
  std::string ScriptName;
  std::vector<std::string> ProcParams;
  std::string ProcHeader;
  std::string ProcName;  // the called procedure's name, lower-cased
  bool LogScriptEvents = false;
  uint16_t LogMode = 0;
  std::string CommandWord;
  bool ShowRemainingWait = false;
  std::atomic<TScanThread*> ChildRunner{nullptr};
  bool LastMessageBoxed = false;
  // How many eval lines are running inside one another.
  int32_t EvalDepth = 0;
  std::atomic<bool> LineDelaySetByScript{false};
  int32_t LogLineOffset = 0;
  std::atomic<bool> LogCommands{false};
  int32_t LogEnabled = 1;
  std::atomic<int32_t> ClickOffsetX{0}, ClickOffsetY{0};
  std::atomic<int32_t> FindOffsetX{0}, FindOffsetY{0};
  // The priority (Win32's numbers) the thread takes when it starts; the program that
  // creates the runner sets it, and set priority changes it while the script runs.
  static constexpr int32_t kInheritedPriority = INT32_MIN;  // keep the creator's priority
  std::atomic<int32_t> StartPriority{kInheritedPriority};
  LockedString LineDelay;
  std::string EmptyLineDelay;
  int32_t SendExDelay = 0;
  int32_t MouseClickDelay = 0;
  // Where move found the cursor, for the clicks that return it there; 0, 0: none.
  platform::Point SavedCursorPos;

  // The current line after comment removal; commands read their parameters from it.
  std::string ScannedLine;

  // Inserted between the elements when a whole array row is read.
  std::string Delimiter;
  // The result code of the last command that sets one.
  int64_t ErrorLevel = 0;
  int32_t Monitor = 0;
  // Once a runner has evaluated chartohex or chartohexf, variable substitution resumes
  // after each inserted value instead of re-scanning it.
  bool ResumeAfterInsertedValues = false;

  // The keys held by send_down, send217_down and sendex_down (both slot arrays); created
  // by the first of them, let go by Reset and by the destructor.
  std::unique_ptr<HeldKeys> HeldKeyOwner;
};

class TScanThread : public RunnerContext {
 public:
  explicit TScanThread(RunnerEnvironment& environment);
  ~TScanThread();
  TScanThread(const TScanThread&) = delete;
  TScanThread& operator=(const TScanThread&) = delete;

  // Thread control. The thread starts with the first Resume (a runner is created
  // suspended); Join waits for a thread that was told to end (see Shutdown).
  void Resume();
  // Read by other threads while a Resume on yet another may be starting the thread, so
  // it is a flag of its own rather than the thread object.
  bool EverStarted() const { return everStarted_.load(); }
  bool Ended() const { return ended_.load(); }
  bool OnOwnThread() const { return std::this_thread::get_id() == threadId_.load(); }
  void Join();
  Suspension& suspension() { return suspension_; }

  // The script's text, swapped whole; the runner takes a snapshot at each line.
  void SetLines(std::vector<std::string> lines);
  std::shared_ptr<const std::vector<std::string>> LinesSnapshot() const;
  // The lines of the current line's snapshot (valid while a command runs).
  const std::vector<std::string>& Lines() const { return *lines_; }
  // The runner's own snapshot of the lines, renewed when they have changed.
  const std::vector<std::string>& CurrentLines();

  void SetWorkProcess(platform::ProcessRef process);
  platform::ProcessRef WorkProcess() const;

  // The path of the script's file; read by the interface and the log.
  void SetFileName(std::string path) { fileName_.Set(std::move(path)); }
  std::string FileName() const { return fileName_.Get(); }

  // The last run ended with an error stop (cleared when the script starts again).
  bool EndedWithError() const { return endedWithError_.load(); }
  void ClearEndedWithError() { endedWithError_ = false; }

  RunnerEnvironment& env() { return env_; }
  // Only on the runner's own thread.
  RunnerFrame& Frame() { return frame_; }

  // Services for the commands.
  void DelayRoutine(const std::string& text);
  // Shows text where the options send messages: a message box, a hint of the script
  // tabs, the log (also, when the options say so).
  void ShowMessage(const std::string& text);
  // The line cannot be carried out: its message is shown, and when it went to a message
  // box the script stops there (the user has read it); otherwise the script goes on.
  void FailLine(MessageId id, const std::string& text);
  // The script stops here, with its message. The stop comes first, so a stopped script
  // does not also log the message.
  void StopScript(MessageId id, const std::string& text,
                  StopMessage where = StopMessage::AsOptionsSay);
  // The script pauses with its message, until the user resumes it.
  void PauseScript(MessageId id, const std::string& text);
  // The message the runner failed, stopped or paused with last in this run; kNone
  // until one.
  MessageId LastFailure() const { return lastFailure_.load(); }
  // Runs text as the current line's text, from the empty-line test on (a case line runs
  // what follows its colon this way).
  void RunAsLine(std::string text) {
    ScannedLine = std::move(text);
    RunScannedLine();
  }
  // Runs the command at commandIndex of the command table for CommandWord; an unknown
  // command pauses the script when the options say so.
  void RunCommand(int commandIndex);
  // Writes a log line unless StopRequested is set (force: write it anyway).
  void WriteLog(const std::string& commandWord, const std::string& text, bool force = false);
  // Sleeps until ms have passed or a stop is requested.
  void PollingWait(int64_t ms);
  void Reset();

 private:
  enum class Step { LoopTop, Initialise, PassStart, NextLine, ThreadEnd };

  void Execute();
  bool LoopTop();
  void Initialise();
  std::optional<Step> StoppedOrIdle();
  Step RunPass();
  Step ExecuteLine();
  Step AfterPause();
  Step RunScannedLine();
  Step RunPlannedLine(const LinePlan& plan);
  std::optional<Step> AfterCommandWord(bool stepping);
  // Takes the line delay's text into lineDelay_ when it has changed.
  bool LineDelayIsZero() {
    if (LineDelay.CopyIfChanged(lineDelay_, lineDelaySeen_)) {
      lineDelayIsZero_ = lineDelay_.empty() || lineDelay_ == "0";
    }
    return lineDelayIsZero_;
  }
  bool ClientCheckFails();
  // The timer row of the variables grid, for a runner shown with the timer option on.
  void ShowTimerRow();
  void ErrorStop(const std::string& failureText, bool knownKind);
  // The flags of a stop, set by the runner itself.
  void MarkStopped() { Control.StopRunning(); }
  void ShowFailure(MessageId id, const std::string& text) {
    lastFailure_ = id;
    ShowMessage(text);
  }
  void Countdown(int64_t remainingMs);

  RunnerEnvironment& env_;
  Suspension suspension_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> everStarted_{false};
  std::atomic<std::thread::id> threadId_{};
  std::atomic<bool> endedWithError_{false};
  std::atomic<MessageId> lastFailure_{MessageId::kNone};
  bool refreshOnEnd_ = true;
  std::once_flag started_;

  mutable std::mutex linesMutex_;
  std::shared_ptr<const std::vector<std::string>> allLines_;
  std::shared_ptr<const std::vector<std::string>> lines_;
  // Counts the changes of the lines, so the runner takes a new snapshot only after one.
  std::atomic<uint64_t> linesVersion_{0};
  uint64_t linesVersionSeen_ = 0;
  platform::ProcessRef workProcess_;
  // Counts the changes of the work process, so the runner copies it only after one.
  std::atomic<uint64_t> workProcessVersion_{0};
  uint64_t workProcessSeen_ = 0;
  LockedString fileName_;
  RunnerFrame frame_;
  // The runner thread's prepared lines and its copy of the line delay.
  LinePlans plans_;
  std::string lineDelay_;
  uint64_t lineDelaySeen_ = 0;
  bool lineDelayIsZero_ = true;
};

// A delay text in milliseconds: a whole number, or a whole number followed by s, sec,
// m, min, h or hour (the last letter alone chooses the unit, in either case); nothing
// when the text is unreadable.
std::optional<int64_t> ParseDelayMs(const std::string& text);

}  // namespace kestrix
