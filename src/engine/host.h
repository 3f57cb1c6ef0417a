#pragma once
// What a runner asks of the interface. Every step runs on the interface thread while the
// runner waits for it (the Qt host queues it and blocks; kestrix-run runs it directly).
// A step reads what it shows from the runner's fields (MessageText, WatchName, ...),
// which the runner does not touch while it waits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/hint_layout.h"
#include "engine/prompt_model.h"

namespace kestrix {

namespace platform {
struct Image;
}
class TScanThread;

// The log window's pages: the common one that every script writes to, or the page of
// the script that asks (its caller's page for a procedure runner).
enum class LogPage { Common, Script };

// Bounds a script asks the log window to take; -1 where not given.
struct LogBounds {
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = -1;
  int32_t height = -1;
};

// The script commands that load and unload the program's plug-ins.
enum class PluginCommand { Load, Reload, Unload };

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

  // The runner's own hint window (created on first use) shows the request, replacing the
  // hint it shows, and closes 4 seconds after the last request; returns at once.
  virtual void ShowHint(TScanThread& runner, const HintRequest& request) = 0;
  // The prompt dialog; returns when it closes (Ok, Enter, a radio button, the timeout).
  // It must also return soon after the runner's StopRequested becomes set, closing the
  // dialog: the answer is then ignored (PromptWait in message_commands.h does both).
  virtual PromptAnswer RunPrompt(TScanThread& runner, const PromptRequest& request) = 0;
  // alarm has played a sound: the file, or "" for the program's built-in sound. A host
  // without a speaker reports it.
  virtual void SoundPlayed(TScanThread& runner, const std::string& file) = 0;
  // Flashes the main window and sets the program-wide flag that keeps it flashing until
  // the main window clears it; a failure clears the flag.
  virtual void FlashMainWindow(TScanThread& runner) = 0;
  // The shown script switched command logging: cbLoggingCommands follows.
  virtual void ShowLoggingCommands(TScanThread& runner, bool on) = 0;

  // The log window, as scripts drive it.
  virtual void ClearLogPage(TScanThread& runner, LogPage page) = 0;
  // The common page and the page of every script.
  virtual void ClearAllLogPages(TScanThread& runner) = 0;
  virtual void SaveLogPage(TScanThread& runner, LogPage page, const std::string& file) = 0;
  // Applies the bounds and shows the window, creating it when there is none.
  virtual void OpenLogWindow(TScanThread& runner, const LogBounds& bounds) = 0;
  // Hides the window if there is one.
  virtual void CloseLogWindow(TScanThread& runner) = 0;

  // The captions of the script tabs in tab order (each a script number); nothing when
  // the host has no tab strip, and the runner table's scripts stand for the tabs.
  virtual std::optional<std::vector<std::string>> ScriptTabCaptions(TScanThread&) {
    return std::nullopt;
  }

  // load_script: shows the tab of script `number`, adding a tab (and its runner) when
  // there is none, the tab shown before keeping its editor text in its runner; puts the
  // lines read from the file `path` in its editor, and, when the loading script is that
  // one, resets the variables grid and the gauge. A host without tabs does nothing.
  virtual void ShowLoadedScript(TScanThread& /*caller*/, int /*number*/,
                                const std::string& /*path*/,
                                const std::vector<std::string>& /*lines*/) {}
  // A script asks the program to close (exit): the host closes it as when the user
  // closes the main window, later, on its own thread; it returns at once.
  virtual void CloseMainWindow(TScanThread&) {}
  // A capture of the screen or of a window has been made for a colour or picture search:
  // the capture preview window shows it while that window is visible. The image lives
  // only for the call.
  virtual void ShowCapturePreview(TScanThread&, const platform::Image&) {}
  // pluginload, pluginreload, pluginunload: the program loads or unloads its plug-ins on
  // the interface thread while the runner waits. A host without plug-ins does nothing.
  virtual void RunPluginCommand(TScanThread&, PluginCommand) {}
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
  void ShowHint(TScanThread&, const HintRequest&) override {}
  // Closed at once with nothing chosen.
  PromptAnswer RunPrompt(TScanThread&, const PromptRequest&) override { return {}; }
  void SoundPlayed(TScanThread&, const std::string&) override {}
  void FlashMainWindow(TScanThread&) override {}
  void ShowLoggingCommands(TScanThread&, bool) override {}
  void ClearLogPage(TScanThread&, LogPage) override {}
  void ClearAllLogPages(TScanThread&) override {}
  void SaveLogPage(TScanThread&, LogPage, const std::string&) override {}
  void OpenLogWindow(TScanThread&, const LogBounds&) override {}
  void CloseLogWindow(TScanThread&) override {}
};

}  // namespace kestrix
