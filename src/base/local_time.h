#pragma once
// The broken-down local time of a moment, thread-safe on every system the program builds
// for (localtime_r on POSIX, localtime_s on Windows; both fill the caller's struct).
#include <ctime>

namespace kestrix {

inline std::tm LocalTimeOf(std::time_t time) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  return local;
}

}  // namespace kestrix
