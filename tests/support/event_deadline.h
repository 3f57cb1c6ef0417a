#pragma once
// How long a test waits for an event before it calls the event missing. Generous on
// purpose: a slow machine whose two cores are shared with other work may take many
// seconds for what takes milliseconds on an idle one. Every wait returns as soon as its
// event happens, so a passing test never pays for the margin.
#include <chrono>

namespace kestrix::testing {

inline constexpr std::chrono::seconds kEventDeadline{60};
inline constexpr int kEventDeadlineMs = 60'000;

}  // namespace kestrix::testing
