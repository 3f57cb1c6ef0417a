#pragma once
// The macro bar's typing: up to three prepared lines typed into the work window of the
// current script as character messages, in the second keyboard layout, with a pause
// between lines and Enter after each when the macro says so.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "platform/desktop.h"

namespace kestrix::assist {

// A pause text in ms: empty or "0" is none, a whole number is ms, otherwise the last
// letter is the unit (H, M, S, any case) of the whole number before it ("2S": 2000).
// Absent when the text is none of these.
std::optional<int64_t> ParseMacroPause(std::string_view text);

inline constexpr int kMacroNoWindowMessage = 470;  // "UO not found"

enum class MacroOutcome { Typed, NoWindow, BadPause };

// Waits the given ms while the interface keeps handling its events.
using InterfaceWait = std::function<void(int64_t ms)>;

// Types the macro's lines into window (0: none bound, nothing is typed). A pause text
// that is no pause types nothing at all, since a macro that stopped halfway would leave
// half a message in the client's chat line. Afterwards the window comes to the front.
MacroOutcome TypeMacro(platform::Desktop& desktop, platform::Hwnd window, const MacroButton& macro,
                       const InterfaceWait& wait);

// The caption of a button whose macro has no name: ten blanks, a hyphen, nine blanks.
inline constexpr std::string_view kMacroPlaceholder = "          -         ";

// Buttons on the bar for a screen this wide: one per 67 pixels, at most 22.
int MacroButtonCount(int screenWidth);

}  // namespace kestrix::assist
