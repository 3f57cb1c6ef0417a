#include "cli/console_host.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>

#include "base/cp1251.h"
#include "base/file_replace.h"
#include "engine/runner.h"

namespace kestrix {

namespace {

std::filesystem::path PathFrom1251(const std::string& path) {
  std::string utf8 = Cp1251ToUtf8(path);
  // The u8string tells the path that its bytes are UTF-8; from a plain string, Windows would read
  // them in the process's own code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// What the dialog would show, and how to answer it on one line.
std::string DescribePrompt(const PromptRequest& request) {
  const PromptModel& model = request.model;
  std::string text = "prompt: " + model.label;
  int number = 0;
  // Only entries that are choices take a number, so the numbers stay consecutive when plain text
  // stands between them: choice, text, choice shows 1, nothing, 2.
  for (const PromptEntry& entry : model.entries) {
    text +=
        "\r\n  " + (entry.choice ? std::to_string(++number) + ". " : std::string()) + entry.text;
  }
  if (model.mode == PromptMode::OneChoice) text += "\r\n  (answer: the number of one choice)";
  if (model.mode == PromptMode::SeveralChoices) {
    text += "\r\n  (answer: 0 or 1 for each choice, separated by blanks)";
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Prompt answers.

PromptInput::PromptInput() : queue_(std::make_shared<Queue>()) {}

PromptInput::~PromptInput() {
  // The thread exists only after a Take with a source set; otherwise there is nothing to join.
  if (!reader_.joinable()) return;
  bool ended = false;
  {
    std::lock_guard lock(queue_->mutex);
    ended = queue_->ended;
  }
  // A reader still blocked in a read cannot be woken; it holds the queue itself.
  if (ended) {
    reader_.join();
  } else {
    reader_.detach();
  }
}

// Only remembers the stream. It has to be called before the first Take, which reads source_
// without a lock and starts the thread.
void PromptInput::ReadFrom(std::istream& in) {
  source_ = &in;
}

// The line must already be in code page 1251; only Read converts.
void PromptInput::Add(std::string line) {
  std::lock_guard lock(queue_->mutex);
  queue_->lines.push_back(std::move(line));
}

void PromptInput::End() {
  std::lock_guard lock(queue_->mutex);
  queue_->ended = true;
}

// Static, with its own share of the queue, so that a detached reader never touches the destroyed
// PromptInput.
void PromptInput::Read(std::istream* in, std::shared_ptr<Queue> queue) {
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Locked only after getline has returned: holding the mutex during a blocking read would make
    // Take block too.
    std::lock_guard lock(queue->mutex);
    queue->lines.push_back(Utf8ToCp1251(line));
  }
  std::lock_guard lock(queue->mutex);
  queue->ended = true;
}

PromptInput::Status PromptInput::Take(std::string& line) {
  if (source_) {
    // Later calls find the flag set and start no second reader.
    std::call_once(started_, [this] { reader_ = std::thread(Read, source_, queue_); });
  }
  std::lock_guard lock(queue_->mutex);
  // Lines come before the end mark, so answers queued before the input ended are still handed out.
  if (!queue_->lines.empty()) {
    line = std::move(queue_->lines.front());
    queue_->lines.pop_front();
    return Status::Line;
  }
  return queue_->ended ? Status::Ended : Status::Waiting;
}

// ---------------------------------------------------------------------------------------
// The host.

std::string ConsoleText(const std::string& text1251) {
  std::string plain;
  plain.reserve(text1251.size());
  for (size_t i = 0; i < text1251.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", and a lone CR stays.
    if (text1251[i] == '\r' && i + 1 < text1251.size() && text1251[i + 1] == '\n') continue;
    plain += text1251[i];
  }
  return Cp1251ToUtf8(plain);
}

// Takes the mutex itself and writes the text as it is, so callers convert it first. The flush
// makes each line visible at once, even through a pipe.
void ConsoleHost::Print(std::ostream& out, const std::string& text) {
  std::lock_guard lock(mutex_);
  out << text << '\n';
  out.flush();
}

void ConsoleHost::SetLogFile(const std::filesystem::path& path, int64_t limitMb) {
  std::lock_guard lock(mutex_);
  book_ = std::make_unique<LogBook>(path);
  book_->SetLimitMb(limitMb);
  book_->SetFileLogging(true);
}

std::string ConsoleHost::PageOf(TScanThread& runner, LogPage page) const {
  return page == LogPage::Common ? LogBook::kCommonPage : LogPageOwner(runner);
}

// The pages (and with --log the file) get the log window's lines; the terminal gets a
// short form of them.
void ConsoleHost::WriteLogLine(TScanThread& runner, const std::string& commandWord,
                               const std::string& text) {
  std::string line = "[" + runner.ScriptName + ":" +
                     std::to_string(runner.LineIndex + runner.LogLineOffset) + "] ";
  if (!commandWord.empty()) line += commandWord + ": ";
  line += text;
  std::lock_guard lock(mutex_);
  book_->WriteScriptLine(runner, commandWord, text, LocalLogTimeNow());
  log_ << ConsoleText(line) << '\n';
  if (book_->file().Failed() && !fileFailureShown_) {
    fileFailureShown_ = true;
    log_ << "kestrix-run: " << LogBook::kWriteFailedNote << '\n';
  }
  log_.flush();
}

void ConsoleHost::ShowTabHint(TScanThread&, const std::string& text) {
  Print(messages_, ConsoleText(text));
}

void ConsoleHost::ShowMessageBox(TScanThread&, const std::string&, const std::string& text) {
  Print(messages_, ConsoleText(text));
}

void ConsoleHost::ShowHint(TScanThread&, const HintRequest& request) {
  Print(log_, ConsoleText("hint: " + request.text));
}

void ConsoleHost::SoundPlayed(TScanThread&, const std::string& file) {
  Print(log_, ConsoleText("sound: " + (file.empty() ? std::string("built-in") : file)));
}

void ConsoleHost::FlashMainWindow(TScanThread&) {
  Print(log_, "flash: main window");
}

void ConsoleHost::ClearLogPage(TScanThread& runner, LogPage page) {
  std::lock_guard lock(mutex_);
  book_->ClearPage(PageOf(runner, page));
}

void ConsoleHost::ClearAllLogPages(TScanThread&) {
  std::lock_guard lock(mutex_);
  book_->ClearAllPages();
}

// The page is saved as the program saves its log: code page 1251, lines ended by CR LF.
void ConsoleHost::SaveLogPage(TScanThread& runner, LogPage page, const std::string& file) {
  bool saved;
  {
    std::lock_guard lock(mutex_);
    // Replaced whole, so a full disk leaves the previous file as it was.
    saved = book_->SavePage(PageOf(runner, page), PathFrom1251(file));
  }
  if (!saved) {
    Print(log_, ConsoleText("kestrix-run: cannot save the log to " + file));
  }
}

PromptAnswer ConsoleHost::RunPrompt(TScanThread& runner, const PromptRequest& request) {
  Print(log_, ConsoleText(DescribePrompt(request)));
  std::optional<std::string> line = AwaitAnswer(runner, request.timeoutSeconds);
  // End of input, a stop and a timeout all give the same default answer.
  if (!line) return {};
  return PromptAnswerFromLine(request.model, *line);
}

std::optional<std::string> ConsoleHost::AwaitAnswer(TScanThread& runner, int32_t timeoutSeconds) {
  if (!answers_) return std::nullopt;
  Clock& clock = runner.env().desktop.clock();
  const uint64_t deadline = timeoutSeconds > 0
                                ? clock.NowMs() + static_cast<uint64_t>(timeoutSeconds) * 1000
                                : std::numeric_limits<uint64_t>::max();
  std::string line;
  for (;;) {
    PromptInput::Status status = answers_->Take(line);
    if (status == PromptInput::Status::Line) return line;
    if (status == PromptInput::Status::Ended || runner.StopRequested()) return std::nullopt;
    if (clock.NowMs() >= deadline) return std::nullopt;
    clock.SleepMs(1);
  }
}

}  // namespace kestrix
