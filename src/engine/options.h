#pragma once
// The main window's options that runners read while they run. The interface (or
// kestrix-run) keeps them current; runners only read them, at the points where a script
// takes their value: flags on every line, texts when a script starts or resumes.
#include <atomic>
#include <mutex>
#include <string>

namespace kestrix {

enum class MessageOutput { MessageBox, Hint, Devnull };

class RunnerOptions {
 public:
  // Per line.
  std::atomic<bool> showScriptProcessing{true};  // miShowScriptProcessing
  std::atomic<bool> showTimerVar{false};         // miShowTimerVar
  std::atomic<bool> pauseOnClientClose{false};   // miPauseSOnClientClose
  std::atomic<bool> stopOnUnknownCommand{true};  // miStopSUncC
  std::atomic<bool> showRemainingWait{true};     // miShowRemainingWait
  std::atomic<MessageOutput> output{MessageOutput::MessageBox};
  std::atomic<bool> toLog{true};  // miToLog
  std::atomic<bool> logColourErrors{false};  // miELclrinvalid

  // When a script starts.
  std::atomic<int> mouseClicksDelay{0};    // seMouseClicksDelay
  std::atomic<int> sendExDelayDefault{0};  // seSendExDelayDef
  std::atomic<int> clientVersion{0};       // cbClVer
  std::atomic<int> postMethod{0};          // cbNtUserPM
  std::atomic<bool> loggingCommands{false};  // cbLoggingCommands of the shown script

  std::string LineDelayText() const { return Get(lineDelay_); }        // edPause
  std::string EmptyLineDelayText() const { return Get(emptyLineDelay_); }  // edPauseNil
  std::string MainCaption() const { return Get(mainCaption_); }
  void SetLineDelayText(std::string text) { Set(lineDelay_, std::move(text)); }
  void SetEmptyLineDelayText(std::string text) { Set(emptyLineDelay_, std::move(text)); }
  void SetMainCaption(std::string text) { Set(mainCaption_, std::move(text)); }

 private:
  std::string Get(const std::string& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  void Set(std::string& field, std::string text) {
    std::lock_guard lock(mutex_);
    field = std::move(text);
  }

  mutable std::mutex mutex_;
  std::string lineDelay_ = "100";
  std::string emptyLineDelay_ = "0";
  std::string mainCaption_ = "Kestrix";
};

}  // namespace kestrix
