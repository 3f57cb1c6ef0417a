#pragma once
// The positions of the script-priority slider and of set priority: 0 lowest, 2 highest,
// 3 time-critical, anything else normal.
#include "platform/desktop.h"

namespace kestrix {

constexpr int ThreadPriorityForPosition(int position) {
  return position == 0   ? platform::priority::kLowest
         : position == 2 ? platform::priority::kHighest
         : position == 3 ? platform::priority::kTimeCritical
                         : platform::priority::kNormal;
}

}  // namespace kestrix
