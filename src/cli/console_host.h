#pragma once
// The host of kestrix-run: there is no window, so every interface step runs directly on
// the runner's thread. Messages go to standard output in UTF-8, a message box counting
// as closed at once; log lines, hints, sounds and prompts go to standard error; prompts
// are answered from standard input.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/log_book.h"
#include "engine/host.h"

namespace kestrix {

// Answers to prompts, one line each (code page 1251), queued as they come.
class PromptInput {
 public:
  PromptInput();
  ~PromptInput();
  PromptInput(const PromptInput&) = delete;
  PromptInput& operator=(const PromptInput&) = delete;

  // The lines of a UTF-8 stream, read on a thread of their own from the first Take on,
  // so that a waiting prompt can still give up. Unless the stream reaches its end, it
  // must outlive this object's reading (std::cin does).
  void ReadFrom(std::istream& in);
  void Add(std::string line);
  void End();

  enum class Status { Line, Ended, Waiting };
  // Does not block: the next line, the end of input, or nothing yet.
  Status Take(std::string& line);

 private:
  struct Queue {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
  };
  static void Read(std::istream* in, std::shared_ptr<Queue> queue);

  std::shared_ptr<Queue> queue_;
  std::istream* source_ = nullptr;
  std::once_flag started_;
  std::thread reader_;
};

class ConsoleHost : public SilentHost {
 public:
  // Without answers every prompt closes at once with nothing chosen.
  ConsoleHost(std::ostream& messages, std::ostream& log, PromptInput* answers = nullptr)
      : messages_(messages), log_(log), answers_(answers) {}

  // --log: the log lines also go to this file, in the log window's format, with the
  // size limit in megabytes (0: none).
  void SetLogFile(const std::filesystem::path& path, int64_t limitMb);

  void WriteLogLine(TScanThread& runner, const std::string& commandWord,
                    const std::string& text) override;
  void ShowTabHint(TScanThread& runner, const std::string& text) override;
  void ShowMessageBox(TScanThread& runner, const std::string& caption,
                      const std::string& text) override;
  void ShowHint(TScanThread& runner, const HintRequest& request) override;
  PromptAnswer RunPrompt(TScanThread& runner, const PromptRequest& request) override;
  void SoundPlayed(TScanThread& runner, const std::string& file) override;
  void FlashMainWindow(TScanThread& runner) override;
  void ClearLogPage(TScanThread& runner, LogPage page) override;
  void ClearAllLogPages(TScanThread& runner) override;
  void SaveLogPage(TScanThread& runner, LogPage page, const std::string& file) override;
  // exit: the run ends as when the program is closed (kestrix-run stops every script).
  void CloseMainWindow(TScanThread&) override { closeRequested_ = true; }
  bool CloseRequested() const { return closeRequested_; }
  // There is no interface thread: a plug-in command runs on the runner's own thread,
  // through what the run set here (nothing: the command does nothing).
  void SetPluginCommands(std::function<void(PluginCommand)> run) {
    pluginCommands_ = std::move(run);
  }
  void RunPluginCommand(TScanThread&, PluginCommand command) override {
    if (pluginCommands_) pluginCommands_(command);
  }

 private:
  void Print(std::ostream& out, const std::string& text);
  // Waits for the next answer line; nothing at the end of input, on a stop or when the
  // timeout runs out.
  std::optional<std::string> AwaitAnswer(TScanThread& runner, int32_t timeoutSeconds);
  // The page a runner's lines go to: a procedure writes to its caller's.
  std::string PageOf(TScanThread& runner, LogPage page) const;

  std::ostream& messages_;
  std::ostream& log_;
  PromptInput* answers_;
  std::mutex mutex_;
  // The log lines written since the pages were last cleared, as the log window keeps
  // them, for saving; without --log no file is written.
  std::unique_ptr<LogBook> book_ = std::make_unique<LogBook>(std::filesystem::path());
  bool fileFailureShown_ = false;
  std::atomic<bool> closeRequested_{false};
  std::function<void(PluginCommand)> pluginCommands_;
};

// A message's text for a terminal: UTF-8, with CR LF line breaks as plain line feeds.
std::string ConsoleText(const std::string& text1251);

}  // namespace kestrix
