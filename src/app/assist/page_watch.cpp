/*
 * Turns the line read in each cycle into beep and highlight steps, and cuts a window's caption out
 * of its title. PageWatch remembers the last line and whether blinking is on, so a short read is
 * judged by the previous line.
 */
#include "app/assist/page_watch.h"

namespace kestrix::assist {
namespace {

constexpr std::string_view kPagePrefix = "GM Page from";

}  // namespace

std::string PageWindowCaption(std::string_view title) {
  const size_t paren = title.find('(');
  if (paren == std::string_view::npos) return "";
  const size_t dash = title.find('-');
  const size_t start = dash == std::string_view::npos ? 0 : dash + 1;
  // At least one character must stand between start and the blank before "(", or the length below
  // would be zero or wrap around. "Client - Ann (X)" has start 8 and paren 13 and gives " Ann",
  // leading blank included.
  if (paren < start + 2) return "";
  return std::string(title.substr(start, paren - 1 - start));
}

PageWatchStep PageWatch::Observe(const std::optional<std::string>& line, bool beepOnPage) {
  PageWatchStep step;
  if (line) {
    lastLine_ = *line;
  } else {
    step.readFailed = true;
  }
  if (lastLine_.starts_with(kPagePrefix)) {
    // The beep is decided before blinking_ is set, so only the cycle that starts the blinking can
    // sound it.
    step.beep = !blinking_ && beepOnPage;
    step.flash = true;
    blinking_ = true;
  } else if (blinking_) {
    step.stopFlash = true;
    blinking_ = false;
  }
  return step;
}

}  // namespace kestrix::assist
