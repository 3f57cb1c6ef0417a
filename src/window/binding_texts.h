#pragma once
// The texts around a work window that the main window shows or inserts into a script:
// points, colours, the inserted parameters and the coordinates in the caption. Texts are
// code page 1251.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::window {

// "x, y", as btXY and btXYabs show a point.
std::string PointText(platform::Point point);
// The point of such a text; nothing when it holds none.
std::optional<platform::Point> ParsePointText(std::string_view text);

// The colour of a screen point (red in the low byte).
uint32_t ReadScreenColour(platform::Desktop& desktop, platform::Point screen);

struct ColourTexts {
  std::string caption;  // decimal, or "0x" and six hexadecimal digits with showHex
  std::string hint;     // the components in decimal, and below them in hexadecimal
};
ColourTexts DescribeColour(uint32_t colour, bool showHex);

// What a click on a control of the Script tab inserts into the script at the caret.
enum class InsertSource {
  WorkWindowHandle,  // sbWorkwindowHandle
  Colour,            // btColor
  Point,             // btXY
  AbsolutePoint,     // btXYabs
};
std::string InsertionText(InsertSource source, std::string_view caption);
// btColor with the right button: the colour as eight hexadecimal digits.
std::string ColourHexInsertion(uint32_t colour);

struct KeyInsertion {
  std::string text;       // "{name} "
  std::string errorText;  // for a message box when no key is chosen
};
KeyInsertion KeyInsertionText(std::string_view keyName);
// The key list of the Script tab: the key names without the single letters and digits.
std::vector<std::string> KeyListNames(const std::vector<std::string>& keyNames);

// The cursor in the main window's caption: relative (to the window under the cursor) or
// absolute coordinates, with the colour under the cursor.
enum class CaptionCoordinates { Off, Relative, Absolute };
std::string CaptionCoordinatesText(platform::Desktop& desktop, CaptionCoordinates mode,
                                   bool showHex);

}  // namespace kestrix::window
