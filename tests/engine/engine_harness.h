#pragma once
// A runner table on the simulated desktop with a host that records every interface
// step, for driving scripts through the real runner threads.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/numbers.h"
#include "event_deadline.h"
#include "engine/command_table.h"
#include "engine/engine_commands.h"
#include "values/eval_word.h"
#include "engine/host.h"
#include "engine/message_commands.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::testing {

struct HostEvent {
  std::string step;  // "message_box", "tab_hint", "log", "press_pause", "wait_panel", ...
  std::string script;
  std::string text;
  std::string caption;
  bool waitPanelVisible = false;
};

class RecordingHost : public RunnerHost {
 public:
  void ShowCurrentLine(TScanThread& r) override { Add("current_line", r); }
  void ShowWatch(TScanThread& r) override { Add("watch", r, r.WatchValue); }
  void ShowWaitPanel(TScanThread& r) override {
    Add("wait_panel", r, r.MessageText, "", r.WaitPanelVisible);
  }
  void RefreshRunButtons(TScanThread& r) override { Add("refresh_buttons", r); }
  void PressPause(TScanThread& r) override { Add("press_pause", r); }
  void ReleasePause(TScanThread& r) override { Add("release_pause", r); }
  void ShowStopped(TScanThread& r) override { Add("stopped", r); }
  void ShowStarted(TScanThread& r) override { Add("started", r); }
  void WriteLogLine(TScanThread& r, const std::string& word, const std::string& text) override {
    Add("log", r, text, word);
  }
  void ShowTabHint(TScanThread& r, const std::string& text) override { Add("tab_hint", r, text); }
  void ReleaseHintWindow(TScanThread& r) override { Add("release_hint", r); }
  void ShowMessageBox(TScanThread& r, const std::string& caption,
                      const std::string& text) override {
    Add("message_box", r, text, caption);
  }
  void BringApplicationToFront() override {
    std::lock_guard lock(mutex_);
    events_.push_back(HostEvent{"app_front", "", "", "", false});
  }
  void ThreadEnded(TScanThread& r) override { Add("thread_ended", r); }
  void ShowHint(TScanThread& r, const HintRequest& q) override {
    Add("hint", r, q.text,
        std::to_string(q.fontSize) + " " + std::to_string(q.fontColour) + " " +
            std::to_string(q.left) + " " + std::to_string(q.top) + " " + std::to_string(q.width) +
            " " + std::to_string(q.height));
  }
  // A queued answer closes the dialog at once; without one it stays open until
  // ClosePrompt or a stop, as a user's dialog would.
  PromptAnswer RunPrompt(TScanThread& r, const PromptRequest& request) override {
    PromptWait wait(r);
    {
      std::lock_guard lock(mutex_);
      events_.push_back(HostEvent{"prompt", r.ScriptName, request.model.label, request.caption});
      prompts_.push_back(request);
      if (!promptAnswers_.empty()) {
        PromptAnswer answer = std::move(promptAnswers_.front());
        promptAnswers_.pop_front();
        return answer;
      }
      openPrompt_ = &wait;
    }
    std::optional<PromptAnswer> answer = wait.Wait();
    std::lock_guard lock(mutex_);
    openPrompt_ = nullptr;
    return answer.value_or(PromptAnswer{});
  }
  void SoundPlayed(TScanThread& r, const std::string& file) override { Add("sound", r, file); }
  void FlashMainWindow(TScanThread& r) override { Add("flash_main", r); }
  void ShowLoggingCommands(TScanThread& r, bool on) override {
    Add("logging_box", r, on ? "1" : "0");
  }
  void ClearLogPage(TScanThread& r, LogPage page) override { Add("log_clear", r, PageName(page)); }
  void ClearAllLogPages(TScanThread& r) override { Add("log_clear_all", r); }
  void SaveLogPage(TScanThread& r, LogPage page, const std::string& file) override {
    Add("log_save", r, file, PageName(page));
  }
  void OpenLogWindow(TScanThread& r, const LogBounds& b) override {
    Add("log_open", r,
        std::to_string(b.left) + " " + std::to_string(b.top) + " " + std::to_string(b.width) + " " +
            std::to_string(b.height));
  }
  void CloseLogWindow(TScanThread& r) override { Add("log_close", r); }
  // Text: the script number, the file and the number of lines, as "5 path 3".
  void ShowLoadedScript(TScanThread& r, int number, const std::string& path,
                        const std::vector<std::string>& lines) override {
    Add("load_script", r, std::to_string(number) + " " + path + " " + std::to_string(lines.size()));
  }
  void ShowCapturePreview(TScanThread& r, const platform::Image& image) override {
    Add("capture_preview", r, std::to_string(image.width) + "x" + std::to_string(image.height));
  }
  // Recorded, then served by pluginCommands when a test sets it (as kestrix-run serves it).
  void RunPluginCommand(TScanThread& r, PluginCommand command) override {
    Add("plugin_command", r, std::to_string(static_cast<int>(command)));
    if (pluginCommands) pluginCommands(command);
  }
  std::function<void(PluginCommand)> pluginCommands;

  void QueuePromptAnswer(PromptAnswer answer) {
    std::lock_guard lock(mutex_);
    promptAnswers_.push_back(std::move(answer));
  }
  // Closes the open prompt as its user would; false when none is open.
  bool ClosePrompt(PromptAnswer answer) {
    std::lock_guard lock(mutex_);
    if (!openPrompt_) return false;
    openPrompt_->Close(std::move(answer));
    return true;
  }
  std::vector<PromptRequest> Prompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
  }

  std::vector<HostEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Texts of the events of one step, in order.
  std::vector<std::string> Texts(const std::string& step) const {
    std::vector<std::string> texts;
    for (const HostEvent& e : Events()) {
      if (e.step == step) texts.push_back(e.text);
    }
    return texts;
  }

 private:
  void Add(const char* step, TScanThread& r, std::string text = "", std::string caption = "",
           bool visible = false) {
    std::lock_guard lock(mutex_);
    events_.push_back(HostEvent{step, r.ScriptName, std::move(text), std::move(caption), visible});
  }
  static const char* PageName(LogPage page) {
    return page == LogPage::Common ? "common" : "script";
  }
  mutable std::mutex mutex_;
  std::vector<HostEvent> events_;
  std::deque<PromptAnswer> promptAnswers_;
  std::vector<PromptRequest> prompts_;
  PromptWait* openPrompt_ = nullptr;
};

// The main window's controls as a test sets them.
class TestControls : public NoWindowControls {
 public:
  TestControls() : NoWindowControls({}, "0") {}
  bool stepByStep = false;
  int caretLine = 0;
  bool changedWhilePaused = false;

  bool StepByStep() override { return stepByStep; }
  int CaretLine() override { return caretLine; }
  bool EditorChangedWhilePaused() override { return changedWhilePaused; }
};

// Polls a condition in real time; false when it did not come true in time.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = kEventDeadline) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Builds everything a runner needs; with virtualTime the delays take no real time.
class EngineHarness {
 public:
  // With a trace stream the desktop writes its trace there (docs/trace-format.md).
  explicit EngineHarness(bool virtualTime = true, const std::string& scenarioJson = "{}",
                         std::ostream* trace = nullptr)
      : desktop_(LoadScenario(scenarioJson),
                 virtualTime ? static_cast<Clock&>(virtualClock) : SystemClock(),
                 trace ? std::make_unique<sim::TraceWriter>(*trace) : nullptr),
        commands(DefaultCommandHandlers()),
        environment{desktop_, host, options, evaluator, commands},
        table(environment) {
    options.SetLineDelayText("0");
  }
  // On a clock of the test's own (one that counts its sleeps).
  EngineHarness(Clock& clock, const std::string& scenarioJson)
      : desktop_(LoadScenario(scenarioJson), clock, nullptr),
        commands(DefaultCommandHandlers()),
        environment{desktop_, host, options, evaluator, commands},
        table(environment) {
    options.SetLineDelayText("0");
  }
  ~EngineHarness() { table.ShutdownAll(); }

  sim::SimDesktop& desktop() { return desktop_; }
  TScanThread& Runner(int slot = 0) { return table.Create(slot); }

  bool Start(std::vector<std::string> lines, int slot = 0) {
    controls.lines = std::move(lines);
    return StartRunner(table, slot, controls);
  }
  // The script has ended and its runner sits idle.
  bool WaitIdle(int slot = 0) {
    TScanThread& r = Runner(slot);
    return Eventually([&] { return !r.Running() && r.suspension().Where() == SuspendPoint::Idle; });
  }
  bool WaitPausedSuspended(int slot = 0) {
    TScanThread& r = Runner(slot);
    return Eventually([&] { return r.suspension().Where() == SuspendPoint::Paused; });
  }

  VirtualClock virtualClock;

 private:
  static sim::Scenario LoadScenario(const std::string& json) {
    sim::ScenarioResult result = sim::ParseScenario(json);
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }
  sim::SimDesktop desktop_;

 public:
  RecordingHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands;
  RunnerEnvironment environment;
  RunnerTable table;
  TestControls controls;
};

// Test commands, put into free slots of the handler table: "say" records the line it ran
// on and counts its runs in a numeric variable, so tests see which lines ran and whether
// the variables survived; "send" fails with a conversion error.
inline std::mutex recordMutex;
inline std::vector<int> recordedLines;
inline std::vector<int64_t> recordedCounts;

inline void RecordLine(TScanThread& runner) {
  int64_t count = 0;
  {
    auto vars = runner.Vars.Lock();
    if (vars->NumVars.empty()) vars->NumVars.push_back({"count", 0});
    count = ++vars->NumVars[0].value;
  }
  std::lock_guard lock(recordMutex);
  recordedLines.push_back(runner.LineIndex);
  recordedCounts.push_back(count);
}

inline void FailConversion(TScanThread&) { StrToIntStrict("abc"); }

inline std::vector<int> Recorded() {
  std::lock_guard lock(recordMutex);
  return recordedLines;
}

inline std::vector<int64_t> RecordedCounts() {
  std::lock_guard lock(recordMutex);
  return recordedCounts;
}

inline void ClearRecords() {
  std::lock_guard lock(recordMutex);
  recordedLines.clear();
  recordedCounts.clear();
}

// A copy of a runner's stores, taken by a test command while the script still has them
// (a stop clears them).
inline std::mutex copyMutex;
inline std::vector<TvarS> copiedStrings;
inline std::vector<TvArray> copiedArrays;
inline bool copiedLineDelaySetByScript = false;

inline void CopyStores(TScanThread& runner) {
  auto vars = runner.Vars.Lock();
  std::lock_guard lock(copyMutex);
  copiedStrings = vars->StrVars;
  copiedArrays = vars->ArrayVars;
  copiedLineDelaySetByScript = runner.LineDelaySetByScript;
}

inline std::vector<std::vector<std::string>> CopiedArray(const std::string& name) {
  std::lock_guard lock(copyMutex);
  for (const TvArray& array : copiedArrays) {
    if (array.name == name) return array.data;
  }
  return {{"<no array>"}};
}

inline std::string CopiedString(const std::string& name) {
  std::lock_guard lock(copyMutex);
  for (const TvarS& s : copiedStrings) {
    if (s.name == name) return s.value;
  }
  return "<no string>";
}

inline bool CopiedLineDelaySetByScript() {
  std::lock_guard lock(copyMutex);
  return copiedLineDelaySetByScript;
}

// "say TEXT" records TEXT evaluated, for tests that read what a script computed.
inline std::mutex saidTextsMutex;
inline std::vector<std::string> saidTexts;

inline void SayEvaluated(TScanThread& runner) {
  std::string text = runner.env().evaluator.EvalWord(runner, runner.ScannedLine, -1);
  std::lock_guard lock(saidTextsMutex);
  saidTexts.push_back(text);
}

inline std::vector<std::string> SaidTexts() {
  std::lock_guard lock(saidTextsMutex);
  return saidTexts;
}

// Makes "say" record its text, starting from an empty record.
inline void UseSay(EngineHarness& h) {
  h.commands[static_cast<size_t>(CommandIndex("say"))] = SayEvaluated;
  std::lock_guard lock(saidTextsMutex);
  saidTexts.clear();
}

inline void AddTestCommands(EngineHarness& h) {
  h.commands[static_cast<size_t>(CommandIndex("say"))] = RecordLine;
  h.commands[static_cast<size_t>(CommandIndex("send"))] = FailConversion;
}

}  // namespace kestrix::testing
