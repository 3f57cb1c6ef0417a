/*
 * Types a macro's lines into a window as posted character messages and turns pause texts into
 * milliseconds. TypeMacro checks the window and the pause before the first character goes out,
 * then hands each non-empty line to TypeLine. That switches the keyboard layout and restores it
 * around the one line, so the layout found before is back while the caller's wait function runs.
 */
#include "app/assist/macro_typing.h"

#include <algorithm>
#include <cctype>

#include "app/assist/typing.h"
#include "base/numbers.h"
#include "input/keyboard_layouts.h"

namespace kestrix::assist {
namespace {

constexpr int kMacroButtonWidth = 67;
constexpr int kMostMacroButtons = 22;

void TypeLine(platform::Desktop& desktop, platform::Hwnd window, const std::string& line,
              bool enter) {
  const std::string second = SecondLayout(desktop);
  const std::string before = desktop.ActiveLayout();
  const bool switched = before != second;
  if (switched) desktop.ActivateLayout(second);
  for (char c : line) {
    // The cast keeps bytes from 128 up positive: 0xE0 is posted as 224, not as a sign-extended
    // number.
    const auto code = static_cast<unsigned char>(c);
    const int64_t lparam =
        static_cast<int64_t>(desktop.MapVirtualKey(code, 0)) << 16 | kReleasedKeyFlags;
    desktop.PostMessage(window, platform::wm::kChar, code, lparam);
  }
  if (enter) desktop.PostMessage(window, platform::wm::kChar, kEnterCharacter, 0);
  // The layout the user had comes back, whichever it was.
  if (switched) desktop.ActivateLayout(before);
}

}  // namespace

std::optional<int64_t> ParseMacroPause(std::string_view text) {
  if (text.empty()) return 0;
  // A plain whole number is settled here, so "-5" is absent and never reaches the unit letters.
  if (auto ms = ParseInt64(text)) return *ms >= 0 ? ms : std::nullopt;
  int64_t unit = 0;
  switch (std::toupper(static_cast<unsigned char>(text.back()))) {
    case 'H':
      unit = 3600 * 1000;
      break;
    case 'M':
      unit = 60 * 1000;
      break;
    case 'S':
      unit = 1000;
      break;
    default:
      return std::nullopt;
  }
  auto amount = ParseInt64(text.substr(0, text.size() - 1));
  // The limit is tested before multiplying, so the product cannot overflow: "2H" passes and gives
  // 2 * 3600000 = 7200000.
  if (!amount || *amount < 0 || *amount > INT64_MAX / unit) return std::nullopt;
  return *amount * unit;
}

MacroOutcome TypeMacro(platform::Desktop& desktop, platform::Hwnd window, const MacroButton& macro,
                       const InterfaceWait& wait) {
  if (window == 0) return MacroOutcome::NoWindow;
  auto pause = ParseMacroPause(macro.pause);
  if (!pause) return MacroOutcome::BadPause;
  bool typedBefore = false;
  for (const std::string& line : macro.strings) {
    if (line.empty()) continue;
    // The pause parts typed lines: a macro of the third line alone types it at once.
    if (typedBefore && *pause > 0) wait(*pause);
    TypeLine(desktop, window, line, macro.enter);
    typedBefore = true;
  }
  // This is reached even when every line was empty; the outcome is then Typed as well.
  desktop.SetForegroundWindow(window);
  return MacroOutcome::Typed;
}

int MacroButtonCount(int screenWidth) {
  // A screen 1024 wide gives 1024 / 67 = 15 buttons; from 1474 pixels on the limit of 22 holds.
  return std::clamp(screenWidth / kMacroButtonWidth, 0, kMostMacroButtons);
}

}  // namespace kestrix::assist
