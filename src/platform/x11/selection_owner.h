#pragma once
// The clipboard on X: a text we set lives in our process, and other clients ask us for it
// (selection requests). A small thread on its own connection owns CLIPBOARD and answers
// those requests (TARGETS, UTF8_STRING, TEXT, STRING) until another client takes the
// selection over. Texts too large for one request (which would need X's incremental
// transfer) are refused. Reading the clipboard asks its owner, ours included, and waits
// for the answer a limited time.
#include <X11/Xlib.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestrix::x11 {

class SelectionOwner {
 public:
  // Null when the display cannot be opened.
  static std::unique_ptr<SelectionOwner> Open(const std::string& displayName);
  ~SelectionOwner();
  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  // Takes the CLIPBOARD selection with this UTF-8 text; false when the server refused.
  bool Own(const std::string& utf8);

 private:
  SelectionOwner(Display* display, int wakeRead, int wakeWrite);
  void Run();
  void Serve(const XSelectionRequestEvent& request);

  Display* display_;
  Window window_;
  Atom clipboard_, targets_, utf8String_, text_;
  int wakeRead_, wakeWrite_;
  std::mutex mutex_;  // the text and every call on display_
  std::string utf8_;
  std::thread thread_;
};

// The text of the CLIPBOARD selection as UTF-8, from whichever client owns it: UTF8_STRING,
// else STRING. Nothing when there is no owner, it refuses, or it does not answer in time.
// requestor is a window of display whose property receives the text.
std::optional<std::string> ReadClipboard(Display* display, Window requestor, int timeoutMs);

}  // namespace kestrix::x11
