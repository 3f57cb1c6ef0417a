#pragma once
// The alarm clock of the Other tab: at a set hour and minute it beeps once per interval
// during the minutes M, M+2, M+4, M+6 and M+8 and switches itself off at M+9, or starts
// the selected script instead of beeping. The window's timer calls AlarmTick with the time
// it shows on the button.
#include <string_view>

namespace kestrix::assist {

// The hour and minute fields wrap round: 24 is 0 and -1 is 23; 60 is 0 and -1 is 59.
int WrapAlarmHour(int hour);
int WrapAlarmMinute(int minute);

// The timer's interval from its text: 1000 when it is no whole number, then kept within
// 500 to 30000.
int AlarmInterval(std::string_view text);

enum class AlarmAction {
  None,
  Beep,
  StartScript,  // switch the alarm off, and start the selected script unless it runs
  SwitchOff,
};

// What one tick does at the time text (hours before the first ":", then two-digit
// minutes: "7:30:05"). Minutes are not carried into the next hour.
AlarmAction AlarmTick(std::string_view timeText, int hour, int minute, bool startScript);

}  // namespace kestrix::assist
