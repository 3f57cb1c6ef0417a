#pragma once
// The runner host of the main window: every step a runner asks for runs on the
// interface thread through RunOnInterfaceThread while the runner waits. A message box is
// opened by such a step and then waited for on the runner's thread, so that the
// interface thread never sits inside a box on a runner's behalf: a stop or the shutdown
// closes the box and lets the runner go.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/host.h"

namespace kestrix::ui {

// What the window does for each step; called on the interface thread only.
class InterfaceSteps {
 public:
  virtual ~InterfaceSteps() = default;
  virtual void StepShowCurrentLine(TScanThread& runner) = 0;
  virtual void StepShowWatch(TScanThread& runner) = 0;
  virtual void StepShowWaitPanel(TScanThread& runner) = 0;
  virtual void StepRefreshRunButtons(TScanThread& runner) = 0;
  virtual void StepPressPause(TScanThread& runner) = 0;
  virtual void StepReleasePause(TScanThread& runner) = 0;
  virtual void StepShowStopped(TScanThread& runner) = 0;
  virtual void StepShowStarted(TScanThread& runner) = 0;
  virtual void StepWriteLogLine(TScanThread& runner, const std::string& commandWord,
                                const std::string& text) = 0;
  virtual void StepShowTabHint(TScanThread& runner, const std::string& text) = 0;
  virtual void StepBringToFront() = 0;
  // Opens a script's message box without waiting for it; `closed` runs when it closes.
  // Returns a closer that closes the box if it is still open.
  virtual std::function<void()> StepOpenMessageBox(const std::string& caption,
                                                   const std::string& text,
                                                   std::function<void()> closed) = 0;
  // Opens a script's prompt dialog without waiting; `closed` runs when it closes by
  // itself. Returns a closer that closes it without calling `closed`.
  virtual std::function<void()> StepOpenPrompt(const PromptRequest& request,
                                               std::function<void(PromptAnswer)> closed) = 0;
  virtual std::vector<std::string> StepTabCaptions() = 0;
  // load_script: shows (or adds) the tab of script `number` with the lines of `path`.
  virtual void StepShowLoadedScript(TScanThread& caller, int number, const std::string& path,
                                    const std::vector<std::string>& lines) = 0;
  // exit: closes the main window as the user would.
  virtual void StepCloseMainWindow() = 0;
  // Whether captures go to the preview window; safe from any thread.
  virtual bool CapturePreviewShown() const = 0;
  virtual void StepShowCapturePreview(const platform::Image& image) = 0;
  // pluginload, pluginreload, pluginunload; a window without plug-ins does nothing.
  virtual void StepPluginCommand(PluginCommand) {}
  // The log window as scripts drive it; a window without a log does nothing.
  virtual void StepClearLogPage(TScanThread&, LogPage) {}
  virtual void StepClearAllLogPages() {}
  virtual void StepSaveLogPage(TScanThread&, LogPage, const std::string&) {}
  virtual void StepOpenLogWindow(const LogBounds&) {}
  virtual void StepCloseLogWindow() {}
  virtual void StepShowLoggingCommands(TScanThread&, bool) {}
};

class QtRunnerHost : public RunnerHost {
 public:
  // context lives on the interface thread and outlives every runner.
  QtRunnerHost(QObject* context, InterfaceSteps& steps) : context_(context), steps_(steps) {}

  // From now on no box keeps a runner: open ones are closed and new ones return at once.
  void CloseAllBoxes();

  void ShowCurrentLine(TScanThread& r) override {
    Run([&] { steps_.StepShowCurrentLine(r); });
  }
  void ShowWatch(TScanThread& r) override {
    Run([&] { steps_.StepShowWatch(r); });
  }
  void ShowWaitPanel(TScanThread& r) override {
    Run([&] { steps_.StepShowWaitPanel(r); });
  }
  void RefreshRunButtons(TScanThread& r) override {
    Run([&] { steps_.StepRefreshRunButtons(r); });
  }
  void PressPause(TScanThread& r) override {
    Run([&] { steps_.StepPressPause(r); });
  }
  void ReleasePause(TScanThread& r) override {
    Run([&] { steps_.StepReleasePause(r); });
  }
  void ShowStopped(TScanThread& r) override {
    Run([&] { steps_.StepShowStopped(r); });
  }
  void ShowStarted(TScanThread& r) override {
    Run([&] { steps_.StepShowStarted(r); });
  }
  void WriteLogLine(TScanThread& r, const std::string& word, const std::string& text) override {
    Run([&] { steps_.StepWriteLogLine(r, word, text); });
  }
  void ShowTabHint(TScanThread& r, const std::string& text) override {
    Run([&] { steps_.StepShowTabHint(r, text); });
  }
  void ReleaseHintWindow(TScanThread&) override {}
  void ShowMessageBox(TScanThread& runner, const std::string& caption,
                      const std::string& text) override;
  void BringApplicationToFront() override {
    Run([&] { steps_.StepBringToFront(); });
  }
  // The thread is on its way out and may be joined at once: nothing to wait for here.
  void ThreadEnded(TScanThread&) override {}
  void ShowHint(TScanThread&, const HintRequest&) override {}
  PromptAnswer RunPrompt(TScanThread& runner, const PromptRequest& request) override;
  void SoundPlayed(TScanThread&, const std::string&) override {}
  void FlashMainWindow(TScanThread&) override {}
  void ShowLoggingCommands(TScanThread& r, bool on) override {
    Run([&] { steps_.StepShowLoggingCommands(r, on); });
  }
  void ClearLogPage(TScanThread& r, LogPage page) override {
    Run([&] { steps_.StepClearLogPage(r, page); });
  }
  void ClearAllLogPages(TScanThread&) override {
    Run([&] { steps_.StepClearAllLogPages(); });
  }
  void SaveLogPage(TScanThread& r, LogPage page, const std::string& file) override {
    Run([&] { steps_.StepSaveLogPage(r, page, file); });
  }
  void OpenLogWindow(TScanThread&, const LogBounds& bounds) override {
    Run([&] { steps_.StepOpenLogWindow(bounds); });
  }
  void CloseLogWindow(TScanThread&) override {
    Run([&] { steps_.StepCloseLogWindow(); });
  }
  std::optional<std::vector<std::string>> ScriptTabCaptions(TScanThread&) override;
  void ShowLoadedScript(TScanThread& caller, int number, const std::string& path,
                        const std::vector<std::string>& lines) override {
    Run([&] { steps_.StepShowLoadedScript(caller, number, path, lines); });
  }
  // Returns at once: the close runs later on the interface thread, and ends this runner
  // among the others.
  void CloseMainWindow(TScanThread&) override;
  // Only while the preview is open does a capture cross to the interface thread.
  void ShowCapturePreview(TScanThread&, const platform::Image& image) override {
    if (steps_.CapturePreviewShown()) Run([&] { steps_.StepShowCapturePreview(image); });
  }
  void RunPluginCommand(TScanThread&, PluginCommand command) override {
    Run([&] { steps_.StepPluginCommand(command); });
  }

 private:
  struct BoxWait {
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
  };

  void Run(const std::function<void()>& step);

  QObject* context_;
  InterfaceSteps& steps_;
  std::atomic<bool> closing_{false};
  std::mutex boxesMutex_;
  std::vector<std::shared_ptr<BoxWait>> openBoxes_;
};

}  // namespace kestrix::ui
