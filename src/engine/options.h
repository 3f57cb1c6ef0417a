#pragma once
// The main window's options that runners read while they run. The interface (or
// kestrix-run) keeps them current; runners only read them, at the points where a script
// takes their value: flags on every line, texts when a script starts or resumes.
#include <atomic>
#include <clocale>
#include <mutex>
#include <string>

namespace kestrix {

enum class MessageOutput { MessageBox, Hint, Devnull };

// The decimal separator of the C library's numeric locale, read once. A program that wants
// the user's separator selects the user's locale (setlocale(LC_NUMERIC, "")) at start-up,
// before any options exist; library code never changes the locale. Without that, or with
// a separator of more than one byte, it is ".".
inline char LocaleDecimalSeparator() {
  static const char separator = [] {
    const char* point = std::localeconv()->decimal_point;
    return point && point[0] != 0 && point[1] == 0 ? point[0] : '.';
  }();
  return separator;
}

// What follows a failed read of the game client's values (its bits combine; stop wins
// over pause).
inline constexpr int kClientReadStop = 1;    // miStopSErrorRead
inline constexpr int kClientReadPause = 2;   // miPauseSErrorRead
inline constexpr int kClientReadInform = 4;  // miInformErrorRead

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
  // findwindow counts hidden windows too.
  std::atomic<bool> showAllWindows{false};  // miShowAllWindows
  std::atomic<bool> logFileOperations{true};  // miFileOpError
  std::atomic<bool> logPluginLoading{true};   // miPluginLoadError
  std::atomic<bool> logHotKeyErrors{true};    // miSetHKError: set hotkeystart's failures
  // How real numbers are read and written in scripts.
  std::atomic<char> decimalSeparator{LocaleDecimalSeparator()};
  // The JPEG quality of printscreen, 1 to 100.
  std::atomic<int> jpegQuality{75};  // SpinEdit1
  // After a failed read of the game client: the kClientRead bits.
  std::atomic<int> clientReadFailure{0};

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
  // The folder that bare file names of scripts are found in (its "Scripts" folder), with
  // or without a closing separator; empty: the current folder.
  std::string ProgramFolder() const { return Get(programFolder_); }
  void SetProgramFolder(std::string folder) { Set(programFolder_, std::move(folder)); }
  // The path of the program's executable; empty when unknown.
  std::string ExecutablePath() const { return Get(executablePath_); }
  void SetExecutablePath(std::string path) { Set(executablePath_, std::move(path)); }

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
  std::string programFolder_;
  std::string executablePath_;
};

}  // namespace kestrix
