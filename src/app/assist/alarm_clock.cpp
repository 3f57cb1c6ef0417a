/*
 * Works out from its arguments alone what a typed value or a clock text means for an alarm;
 * nothing is kept between calls, so the caller must carry out the action returned.
 */
#include "app/assist/alarm_clock.h"

#include <algorithm>

#include "base/numbers.h"

namespace kestrix::assist {

int WrapAlarmHour(int hour) {
  // Not a modulo: 30 gives 0, not 6.
  if (hour > 23) return 0;
  if (hour < 0) return 23;
  return hour;
}

int WrapAlarmMinute(int minute) {
  if (minute >= 60) return 0;
  if (minute < 0) return 59;
  return minute;
}

int AlarmInterval(std::string_view text) {
  return std::clamp(ParseInt32(text).value_or(1000), 500, 30000);
}

AlarmAction AlarmTick(std::string_view timeText, int hour, int minute, bool startScript) {
  const size_t colon = timeText.find(':');
  if (colon == std::string_view::npos) return AlarmAction::None;
  auto nowHour = ParseInt32(timeText.substr(0, colon));
  // Two characters leave the seconds out, so "7:30:05" yields 30.
  auto nowMinute = ParseInt32(timeText.substr(colon + 1, 2));
  if (!nowHour || !nowMinute || *nowHour != hour) return AlarmAction::None;
  const int since = *nowMinute - minute;
  if (since >= 0 && since <= 8 && since % 2 == 0) {
    return startScript ? AlarmAction::StartScript : AlarmAction::Beep;
  }
  return since == 9 ? AlarmAction::SwitchOff : AlarmAction::None;
}

}  // namespace kestrix::assist
