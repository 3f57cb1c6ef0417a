#pragma once
// Commands that reach other programs and windows: exec, execandwait, terminate,
// waitfortarget, showwindow, injection and exit.
#include <cstdint>
#include <optional>

#include "engine/runner.h"

namespace kestrix {

void RegisterProgramCommands(CommandHandlers& commands);

// Where the game client of a client version keeps the word that is not 0 while it shows
// its targeting cursor. The layer that knows the client's addresses sets the lookup;
// until then waitfortarget reads nothing and returns at its deadline.
using TargetCursorAddress = std::optional<uint64_t> (*)(uint8_t clientVersion);
void SetTargetCursorAddress(TargetCursorAddress lookup);

// The deadline of waitfortarget in milliseconds after its start: a whole number, or one
// followed by h, m or s (either case); 10000 for anything else. Never negative.
int64_t TargetWaitMs(const std::string& text);

// The message through which the client-side assistant is reached, and its answer when
// it is there.
inline constexpr uint32_t kAssistantMessage = 0x4721;
inline constexpr int64_t kAssistantPresent = 0x4321;

}  // namespace kestrix
