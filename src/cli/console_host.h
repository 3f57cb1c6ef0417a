#pragma once
// The host of kestrix-run: there is no window, so every interface step runs directly on
// the runner's thread. Messages go to standard output in UTF-8, a message box counting
// as closed at once; log lines go to standard error.
#include <iosfwd>
#include <mutex>

#include "engine/host.h"

namespace kestrix {

class ConsoleHost : public SilentHost {
 public:
  ConsoleHost(std::ostream& messages, std::ostream& log) : messages_(messages), log_(log) {}

  void WriteLogLine(TScanThread& runner, const std::string& commandWord,
                    const std::string& text) override;
  void ShowTabHint(TScanThread& runner, const std::string& text) override;
  void ShowMessageBox(TScanThread& runner, const std::string& caption,
                      const std::string& text) override;

 private:
  void Print(std::ostream& out, const std::string& text);

  std::ostream& messages_;
  std::ostream& log_;
  std::mutex mutex_;
};

// A message's text for a terminal: UTF-8, with CR LF line breaks as plain line feeds.
std::string ConsoleText(const std::string& text1251);

}  // namespace kestrix
