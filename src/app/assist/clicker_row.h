#pragma once
// One row of the clickers of the General tab: a mouse click at a stored point (row 0) or
// a key (rows 1 to 5) sent to the row's window at an interval, a number of times or
// without end. The window's timer calls Tick; the row says when to tick next and when it
// has stopped, and the window shows it (button up, fields enabled again).
#include <cstdint>
#include <optional>
#include <string>

#include "app/assist/click_interval.h"
#include "engine/random_source.h"
#include "platform/desktop.h"

namespace kestrix::assist {

inline constexpr int kClickerRows = 6;

// The click kinds of row 0, in the order of its list; the captions (UTF-8) are the list's
// built-in texts.
enum class ClickKind { DoubleLeft, DoubleRight, Left, Right };
inline constexpr const char* kClickKindCaptions[] = {"Двойной левой", "Двойной правой",
                                                     "Клик левой", "Клик правой"};

// What the row's controls hold (texts as typed; the click kind or key name as chosen).
struct ClickerFields {
  std::string interval;
  std::string count = "-1";
  std::optional<ClickKind> clickKind;  // row 0
  std::string key;                     // rows 1 to 5: a key name
  bool backspace = false;
};

// The default interval text of each row.
std::string DefaultClickInterval(int row);

// Rows 0 to 3 act on the main work window, rows 4 and 5 on the second window.
inline bool UsesSecondWindow(int row) {
  return row >= 4;
}

// Message numbers a row shows when it cannot start or run.
inline constexpr int kNoWorkWindowMessage = 412;
inline constexpr int kNoClickKindMessage = 413;
inline constexpr int kNoKeyMessage = 414;
inline constexpr int kBadIntervalMessage = 415;
inline constexpr int kKeyLookupFailedMessage = 416;

struct ClickerTick {
  bool stopped = false;
  int64_t nextInterval = 0;  // when still running
  int message = 0;           // a message to show (416), 0: none
  // The window did not take a sent message in time (its program hangs): the row stopped
  // rather than hold the interface at every tick.
  bool notAnswered = false;
};

class ClickerRow {
 public:
  explicit ClickerRow(int row) : row_(row) {}

  // Starts the row against window (0 when none was found). Returns 0 and the first
  // interval on success, else the number of the message to show; the row stays stopped.
  int Start(const ClickerFields& fields, platform::Hwnd window, RandomSource& random,
            int64_t& firstInterval);
  void Stop() { running_ = false; }
  bool running() const { return running_; }
  int64_t remaining() const { return remaining_; }

  // One timer tick: re-reads the interval, counts down and acts. clickPoint is row 0's
  // point in client coordinates of the window.
  ClickerTick Tick(const ClickerFields& fields, platform::Desktop& desktop, RandomSource& random,
                   platform::Point clickPoint);

 private:
  enum class Acted { Done, UnknownKey, NotAnswered };
  Acted Click(platform::MessageServices& messages, ClickKind kind, platform::Point point) const;
  Acted SendKey(platform::Desktop& desktop, const ClickerFields& fields) const;

  int row_;
  bool running_ = false;
  int64_t remaining_ = -1;
  platform::Hwnd window_ = 0;
};

}  // namespace kestrix::assist
