#pragma once
// What a runner asks of the interface. Every step runs on the interface thread while the
// runner waits for it (the Qt host queues it and blocks; kestrix-run runs it directly).
// A step reads what it shows from the runner's fields (MessageText, WatchName, ...),
// which the runner does not touch while it waits.
#include <string>

namespace kestrix {

class TScanThread;

class RunnerHost {
 public:
  virtual ~RunnerHost() = default;
  virtual void ShowCurrentLine(TScanThread& runner) = 0;
  virtual void ShowWatch(TScanThread& runner) = 0;
  virtual void ShowWaitPanel(TScanThread& runner) = 0;
  virtual void RefreshRunButtons(TScanThread& runner) = 0;
  virtual void PressPause(TScanThread& runner) = 0;
  virtual void ReleasePause(TScanThread& runner) = 0;
  virtual void ShowStopped(TScanThread& runner) = 0;
  virtual void ShowStarted(TScanThread& runner) = 0;
  // A log line of this runner; commandWord is empty for lines that name none.
  virtual void WriteLogLine(TScanThread& runner, const std::string& commandWord,
                            const std::string& text) = 0;
  // Shows text as a hint of the script tabs for 3 seconds; returns at once.
  virtual void ShowTabHint(TScanThread& runner, const std::string& text) = 0;
  virtual void ReleaseHintWindow(TScanThread& runner) = 0;
  // A system-modal box with an OK button; returns when the user has closed it.
  virtual void ShowMessageBox(TScanThread& runner, const std::string& caption,
                              const std::string& text) = 0;
  // Brings the program's own window to the foreground (before a message is shown).
  virtual void BringApplicationToFront() = 0;
  // The runner's thread has ended.
  virtual void ThreadEnded(TScanThread& runner) = 0;
};

// A host that shows nothing: the base of hosts without a window, which override the
// steps they act on.
class SilentHost : public RunnerHost {
 public:
  void ShowCurrentLine(TScanThread&) override {}
  void ShowWatch(TScanThread&) override {}
  void ShowWaitPanel(TScanThread&) override {}
  void RefreshRunButtons(TScanThread&) override {}
  void PressPause(TScanThread&) override {}
  void ReleasePause(TScanThread&) override {}
  void ShowStopped(TScanThread&) override {}
  void ShowStarted(TScanThread&) override {}
  void WriteLogLine(TScanThread&, const std::string&, const std::string&) override {}
  void ShowTabHint(TScanThread&, const std::string&) override {}
  void ReleaseHintWindow(TScanThread&) override {}
  void ShowMessageBox(TScanThread&, const std::string&, const std::string&) override {}
  void BringApplicationToFront() override {}
  void ThreadEnded(TScanThread&) override {}
};

}  // namespace kestrix
