#pragma once
// The broken-down local time of a moment, thread-safe on every system the program builds
// for: each fills the caller's struct, never a buffer shared with other threads.
#include <ctime>

#include "base/system_calls.h"

namespace kestrix {

inline std::tm LocalTimeOf(std::time_t time) {
  return system_calls::LocalTime(time);
}

}  // namespace kestrix
