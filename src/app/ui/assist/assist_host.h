#pragma once
// What the assistant panels need from the main window: the desktop, the windows they act
// on (MainWorkWindow, SecondWindow, the current script's window) and a way to report.
// The main window implements it; the panels keep no copy of these.
#include <QEventLoop>
#include <QRect>
#include <QTimer>
#include <chrono>
#include <QString>
#include <string>

#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

#include "platform/desktop.h"

namespace kestrix::ui {

class AssistHost {
 public:
  virtual ~AssistHost() = default;
  virtual platform::Desktop& desktop() = 0;
  // MainWorkWindow; a missing one is first looked up by the client's window class.
  virtual platform::Hwnd MainWorkWindow() = 0;
  virtual platform::Hwnd SecondWindow() = 0;
  // The work window of the script on the current tab (0: none).
  virtual platform::Hwnd CurrentScriptWindow() = 0;
  // Brings the program to the front and shows a "Kestrix Error Message" box (text 1251).
  virtual void ShowError(const std::string& text) = 0;
  // A started client becomes MainWorkWindow, with the process handle given.
  virtual void BindMainWorkWindow(platform::Hwnd window, platform::ProcessRef process) = 0;
  // The last-message address of the client version chosen on the character panel (0:
  // none known).
  virtual uint64_t LastMessageAddress() = 0;
};

// Waits with the interface still answering its events, as the pauses of a macro or a drag
// must (a hot key pressed meanwhile is handled, and the window repaints).
// The wait sleeps in an event loop of its own, so it takes no processor while nothing
// happens.
inline void WaitAnswering(int64_t ms) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
  loop.exec();
}

// A Qt rectangle in the desktop's terms (right and bottom just outside it).
inline platform::Rect ToRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Message n of the chosen language, or the built-in text while the tables lack it.
inline QString MessageOr(int n, const char* builtInUtf8) {
  const std::string text = MessageCatalog::Utf8Text(n);
  return QString::fromStdString(text.empty() ? std::string(builtInUtf8) : text);
}

}  // namespace kestrix::ui
