#include "cli/console_host.h"

#include <ostream>

#include "base/cp1251.h"
#include "engine/runner.h"

namespace kestrix {

std::string ConsoleText(const std::string& text1251) {
  std::string plain;
  plain.reserve(text1251.size());
  for (size_t i = 0; i < text1251.size(); ++i) {
    if (text1251[i] == '\r' && i + 1 < text1251.size() && text1251[i + 1] == '\n') continue;
    plain += text1251[i];
  }
  return Cp1251ToUtf8(plain);
}

void ConsoleHost::Print(std::ostream& out, const std::string& text) {
  std::lock_guard lock(mutex_);
  out << text << '\n';
  out.flush();
}

void ConsoleHost::WriteLogLine(TScanThread& runner, const std::string& commandWord,
                               const std::string& text) {
  std::string line = "[" + runner.ScriptName + ":" +
                     std::to_string(runner.LineIndex + runner.LogLineOffset) + "] ";
  if (!commandWord.empty()) line += commandWord + ": ";
  Print(log_, ConsoleText(line + text));
}

void ConsoleHost::ShowTabHint(TScanThread&, const std::string& text) {
  Print(messages_, ConsoleText(text));
}

void ConsoleHost::ShowMessageBox(TScanThread&, const std::string&, const std::string& text) {
  Print(messages_, ConsoleText(text));
}

}  // namespace kestrix
