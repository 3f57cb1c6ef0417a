#pragma once
// What a runner tells the user: msg, hint, the prompt dialog, alarm and flash, and the
// script's control of the log (set logging, log, command logging).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/prompt_model.h"
#include "engine/runner.h"

namespace kestrix {

void RegisterMessageCommands(CommandHandlers& commands);

// The set command with the target "logging": word 2 of the scanned line chooses what
// happens to the log (on, off, commands, clear, save, open, mode, level, or a text).
void SetLogging(TScanThread& runner);

// The log line of command logging for the scanned line: every word whose variables have
// a value gets it in parentheses ("set #a(5) #a(5) + #b(8)"), an array element after its
// closing bracket.
void LogCommandLine(TScanThread& runner);
std::string CommandLogText(TScanThread& runner, const std::string& line);

// Opens the prompt dialog for a prompt's text (choices enclosed in the bytes 0xA2 and
// 0xA1) on behalf of the set line whose target is `target`, and waits for it. Returns
// the prompt's value, also left in MessageText: the answer, or "-1" when the runner was
// stopped while the dialog was open.
std::string OpenPrompt(TScanThread& runner, const std::string& target, const std::string& text,
                       int32_t timeoutSeconds);

// How a host's RunPrompt waits for its dialog: the runner's thread blocks in Wait until
// the dialog's close handler calls Close, or until the runner is asked to stop.
class PromptWait {
 public:
  explicit PromptWait(TScanThread& runner) : runner_(runner) {}
  // The dialog closed with this answer; any thread.
  void Close(PromptAnswer answer);
  // On the runner's thread: the answer, or nothing when a stop came first.
  std::optional<PromptAnswer> Wait();

 private:
  TScanThread& runner_;
  std::mutex mutex_;
  std::atomic<bool> closed_{false};
  std::optional<PromptAnswer> answer_;
};

}  // namespace kestrix
