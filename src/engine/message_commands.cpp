#include "engine/message_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/hint_layout.h"
#include "engine/host.h"

namespace kestrix {

namespace {

constexpr size_t kMessageTextLimit = 255;
constexpr size_t kLogTextLimit = 16383;

std::string FileNamePart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------------------
// msg, hint, alarm, flash.

// msg shows the text after the command word and its one separator; further blanks stay.
void Msg(TScanThread& runner) {
  const std::string& line = runner.ScannedLine;
  Word command = RawWord(line, 0);
  size_t textStart = static_cast<size_t>(command.start - 1) + command.text.size() + 1;
  std::string text = textStart < line.size() ? line.substr(textStart) : std::string();
  runner.ShowMessage(TextOf(runner, text).substr(0, kMessageTextLimit));
}

// hint text, or hint (size colour [left top [width height]] (text)); the runner does not
// wait for the hint.
void Hint(TScanThread& runner) {
  const std::string& line = runner.ScannedLine;
  HintRequest request;
  if (auto parts = SplitHintParameters(RawWord(line, -1).text)) {
    request.text = WordOf(runner, "hint " + parts->text, -1);
    ReadHintSettings(WordOf(runner, "hint " + parts->settings, -1), request);
  } else {
    request.text = Arg(runner, -1);
  }
  request.text = LineBreaksToCrLf(request.text, true);
  runner.env().host.ShowHint(runner, request);
}

// A file that is missing or does not play gives the built-in sound instead.
void Alarm(TScanThread& runner) {
  std::string file = Arg(runner, -1);
  platform::Desktop& desktop = runner.env().desktop;
  if (file.empty() || !desktop.PlaySoundFile(file)) {
    desktop.PlayBuiltinSound();
    file.clear();
  }
  runner.env().host.SoundPlayed(runner, file);
}

// With a parameter the work window's caption flashes once, without one the main window
// until the user comes back to it.
void Flash(TScanThread& runner) {
  if (!Arg(runner, 1).empty()) {
    runner.env().desktop.FlashWindow(runner.LineWorkWindow);
  } else {
    runner.env().host.FlashMainWindow(runner);
  }
}

// ---------------------------------------------------------------------------------------
// set logging and log.

void FollowLoggingBox(TScanThread& runner, bool on) {
  // The box belongs to the script shown in the editor; a runner in the background must not change
  // it.
  if (runner.ShownInEditor) runner.env().host.ShowLoggingCommands(runner, on);
}

void LoggingOff(TScanThread& runner) {
  runner.LogScriptEvents = false;
  runner.LogCommands = false;
  FollowLoggingBox(runner, false);
}

// Command logging is left alone, so "off" followed by "on" brings back the script events but not
// the commands.
void LoggingOn(TScanThread& runner) {
  runner.LogScriptEvents = true;
}

void LoggingCommands(TScanThread& runner) {
  runner.LogCommands = true;
  FollowLoggingBox(runner, true);
}

void LoggingClear(TScanThread& r) {
  r.env().host.ClearLogPage(r, LogPage::Common);
}
void LoggingClearAll(TScanThread& r) {
  r.env().host.ClearAllLogPages(r);
}
void LoggingClearCurrent(TScanThread& r) {
  r.env().host.ClearLogPage(r, LogPage::Script);
}
void LoggingClose(TScanThread& r) {
  r.env().host.CloseLogWindow(r);
}

void LoggingSave(TScanThread& r) {
  r.env().host.SaveLogPage(r, LogPage::Common, Arg(r, -3));
}

void LoggingSaveCurrent(TScanThread& r) {
  r.env().host.SaveLogPage(r, LogPage::Script, Arg(r, -3));
}

void LoggingOpen(TScanThread& runner) {
  LogBounds bounds;
  bounds.left = IntArgOr(runner, 3, -1);
  bounds.top = IntArgOr(runner, 4, -1);
  bounds.width = IntArgOr(runner, 5, -1);
  bounds.height = IntArgOr(runner, 6, -1);
  runner.env().host.OpenLogWindow(runner, bounds);
}

struct ModeWord {
  std::string_view word;
  uint16_t flags;
};
constexpr uint16_t kFullTime = 16;
constexpr std::array<ModeWord, 6> kModeWords = {{
    {"notime", 1},
    {"nonumber", 2},
    {"noscript", 4},
    {"noline", 8},
    {"compact", 15},
    {"fulltime", kFullTime},
}};

// Each word counts when the text contains it anywhere; flags combine, so "notime
// compact" is 15 and not a sum.
void LoggingMode(TScanThread& runner) {
  const std::string words = Lower1251(Arg(runner, -3));
  uint16_t mode = 0;
  for (const ModeWord& m : kModeWords) {
    if (words.find(m.word) != std::string::npos) mode |= m.flags;
  }
  if (words.find("shorttime") != std::string::npos) mode &= static_cast<uint16_t>(~kFullTime);
  runner.LogMode = mode;
}

void LoggingLevel(TScanThread& runner) {
  runner.LogEnabled = IntArgOr(runner, 3, 1);
}

struct LoggingChoice {
  std::string_view word;
  void (*action)(TScanThread&);
};
// These words must match word 2 exactly, unlike the mode words; whatever is not listed here is
// written to the log as text.
constexpr std::array<LoggingChoice, 12> kLoggingChoices = {{
    {"off", LoggingOff},
    {"on", LoggingOn},
    {"commands", LoggingCommands},
    {"clear", LoggingClear},
    {"save", LoggingSave},
    {"clear_all", LoggingClearAll},
    {"clear_current", LoggingClearCurrent},
    {"save_current", LoggingSaveCurrent},
    {"open", LoggingOpen},
    {"close", LoggingClose},
    {"mode", LoggingMode},
    {"level", LoggingLevel},
}};

// The rest of the line becomes "set logging" + rest for the time of the command, so
// that its words count as set counts them; errors still show the line as written.
void Log(TScanThread& runner) {
  std::string asSet = "set logging " + RawWord(runner.ScannedLine, -1).text;
  std::string written = std::exchange(runner.ScannedLine, std::move(asSet));
  // A destructor puts the line back, so this happens even when the command leaves by an exception.
  struct Restore {
    TScanThread& runner;
    std::string line;
    ~Restore() { runner.ScannedLine = std::move(line); }
  } restore{runner, std::move(written)};
  SetLogging(runner);
}

// ---------------------------------------------------------------------------------------
// Command logging.

std::string VariablesOnly(TScanThread& runner, const std::string& text) {
  return WordOf(runner, "supvaronly " + text, -1);
}

// A text to add at an offset of the original line, not of the annotated one.
struct Insertion {
  size_t at;
  std::string text;
};

// The element's closing bracket, when the word at [begin, end) names an array element.
std::optional<size_t> ElementEnd(const std::string& line, size_t begin, size_t end) {
  // The bounds test on end must come before line[end] is read. In "%a[1]" the word ends at 2, the
  // bracket closes at 4, and the result is 5, one past it.
  if (end - begin < 2 || line[begin] != '%' || end >= line.size() || line[end] != '[') {
    return std::nullopt;
  }
  size_t close = line.find(']', end);
  if (close == std::string::npos) return std::nullopt;
  return close + 1;
}

void AnnotateWord(TScanThread& runner, const std::string& line, const Word& word,
                  std::vector<Insertion>& insertions) {
  const size_t begin = static_cast<size_t>(word.start - 1);
  const size_t end = begin + word.text.size();
  const std::string written = line.substr(begin, end - begin);  // word 0 keeps its case
  std::string value = VariablesOnly(runner, written);
  // A value equal to the written word means that nothing was replaced, so nothing is added.
  if (value != written) insertions.push_back({end, "(" + value + ")"});
  if (auto elementEnd = ElementEnd(line, begin, end)) {
    value = VariablesOnly(runner, line.substr(begin, *elementEnd - begin));
    insertions.push_back({*elementEnd, "(" + value + ")"});
  }
}

}  // namespace

// Collects all insertions against the unchanged line, then merges them in one pass. With #a as 5
// and #b as 8, "set #a #b" gets "(5)" at 6 and "(8)" at 9, giving "set #a(5) #b(8)".
std::string CommandLogText(TScanThread& runner, const std::string& line) {
  std::vector<Insertion> insertions;
  for (int n = 0;; ++n) {
    Word word = RawWord(line, n);
    // Starts count from 1, so 0 marks the end of the words.
    if (word.start == 0) break;
    AnnotateWord(runner, line, word, insertions);
  }
  // An element's value goes after its closing bracket but is collected before the words inside the
  // brackets, so the offsets can be out of order; the merge below needs them ascending.
  std::stable_sort(insertions.begin(), insertions.end(),
                   [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
  std::string text;
  size_t from = 0;
  for (const Insertion& insertion : insertions) {
    text.append(line, from, insertion.at - from);
    text += insertion.text;
    from = insertion.at;
  }
  text.append(line, from);
  return text;
}

void LogCommandLine(TScanThread& runner) {
  runner.WriteLog("", CommandLogText(runner, runner.ScannedLine.substr(0, kMessageTextLimit)));
}

void SetLogging(TScanThread& runner) {
  const std::string choice = Lower1251(RawWord(runner.ScannedLine, 2).text);
  for (const LoggingChoice& c : kLoggingChoices) {
    if (c.word == choice) {
      c.action(runner);
      return;
    }
  }
  std::string text = Arg(runner, -2);
  runner.WriteLog("", text.substr(0, kLogTextLimit));
}

// ---------------------------------------------------------------------------------------
// The prompt dialog.

void PromptWait::Close(PromptAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    closed_ = true;
  }
  runner_.Wake.Notify();
}

// A dialog is open for as long as its user takes, in real time whatever the desktop's
// clock; a stop wakes the wait through the runner's wake-up.
std::optional<PromptAnswer> PromptWait::Wait() {
  runner_.Wake.SleepUntil(SystemClock(), RunnerWake::kNever,
                          [this] { return closed_.load() || runner_.StopRequested(); });
  std::lock_guard lock(mutex_);
  return answer_;
}

std::string OpenPrompt(TScanThread& runner, const std::string& target, const std::string& text,
                       int32_t timeoutSeconds) {
  // The work window first, so that the program may take the foreground for its dialog.
  if (runner.LineWorkWindow != 0) runner.env().desktop.SetForegroundWindow(runner.LineWorkWindow);
  runner.env().desktop.clock().SleepMs(1);
  runner.env().host.BringApplicationToFront();
  PromptRequest request;
  request.caption =
      "Kestrix Prompt  (" + runner.ScriptName + ": " + FileNamePart(runner.FileName()) + ")";
  request.model = BuildPromptModel(text, target);
  request.timeoutSeconds = timeoutSeconds;
  runner.MessageText = "Error";
  PromptAnswer answer = runner.env().host.RunPrompt(runner, request);
  runner.MessageText = runner.StopRequested() ? "-1" : PromptResultText(request.model, answer);
  return runner.MessageText;
}

void RegisterMessageCommands(CommandHandlers& commands) {
  auto put = [&commands](std::string_view word, CommandHandler handler) {
    // The word must be in the command table: CommandIndex is negative for an unknown one, and the
    // cast would make that a huge index.
    commands[static_cast<size_t>(CommandIndex(word))] = handler;
  };
  commands[cmd::kMsg] = Msg;
  put("hint", Hint);
  put("alarm", Alarm);
  put("flash", Flash);
  put("log", Log);
}

}  // namespace kestrix
