#pragma once
// The interval of a clicker row: a whole number of milliseconds ("5000"), or a base and a
// random spread ("1000-500": 1001 to 1500 ms, drawn anew at every tick).
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/random_source.h"

namespace kestrix::assist {

struct ClickInterval {
  int64_t base = 0;
  std::optional<int64_t> spread;  // absent: the base alone, every time
};

// Absent when the text is no interval. A plain number must be above 0, because a timer of
// no interval would never fire and the row would hang with its button down.
std::optional<ClickInterval> ParseClickInterval(std::string_view text);

// The next wait in ms: the base, or base + random(spread) + 1.
int64_t DrawInterval(const ClickInterval& interval, RandomSource& random);

}  // namespace kestrix::assist
