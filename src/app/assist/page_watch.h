#pragma once
// The page watcher: once a second the client's last message line is read, and while it is
// a page to a game master ("GM Page from ...") the watched window blinks, with one beep
// when the page arrives. The watcher's thread reads; PageWatch decides.
#include <optional>
#include <string>
#include <string_view>

namespace kestrix::assist {

inline constexpr int kPageReadErrorMessage = 424;

// The caption that names a watched window: its title from just after the first "-" (from
// the start when there is none) up to the blank before the first "("; empty when there is
// no "(" or nothing is left.
std::string PageWindowCaption(std::string_view title);

struct PageWatchStep {
  bool beep = false;        // play the alarm sound once
  bool flash = false;       // flip the window's caption highlight
  bool stopFlash = false;   // return the caption to normal
  bool readFailed = false;  // the read came up short (the options say what follows)
};

class PageWatch {
 public:
  // One cycle with what was read (absent: a short read, and the last whole line counts).
  PageWatchStep Observe(const std::optional<std::string>& line, bool beepOnPage);
  bool blinking() const { return blinking_; }

 private:
  std::string lastLine_;
  bool blinking_ = false;
};

}  // namespace kestrix::assist
